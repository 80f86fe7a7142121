// SPDX-License-Identifier: MIT
#include "platform/sdl/withheld.h"

#include <X11/Xlib.h>
#include <dlfcn.h>

#include <cstdlib>
#include <string>

#include "platform/linux/process.h"
#include "platform/x11/x11_display.h"

// SDL links libX11 directly: this, exported by the executable, comes first.
extern "C" {

// No input method: SDL then reads keys without one, as the program needs them.
__attribute__((visibility("default"))) XIM XOpenIM(Display*, struct _XrmHashBucketRec*, char*,
                                                   char*) {
  return nullptr;
}

// SDL's first connection is the one the program made to probe the display: a connection
// less at every start.
__attribute__((visibility("default"))) Display* XOpenDisplay(const char* name) {
  if (Display* probed = TakeProbedX11Display(name); probed != nullptr) return probed;
  using Open = Display* (*)(const char*);
  static const auto next = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "XOpenDisplay"));
  return next != nullptr ? next(name) : nullptr;
}
}

int WithoutInputMethodAndDBus(const std::function<int()>& init) {
  constexpr const char* kBus = "DBUS_SESSION_BUS_ADDRESS";
  // Put as strings of the program's own that live on: setenv would copy each value into a
  // table of glibc's that it lets go unmade, unreported, when memory runs out.
  static char disabled[] = "DBUS_SESSION_BUS_ADDRESS=disabled:";
  static std::string users;  // "NAME=value", as the user had it
  const char* value = std::getenv(kBus);
  if (value != nullptr) users = std::string(kBus) + "=" + value;
  if (putenv(disabled) != 0) EndOutOfMemory();
  const int result = init();
  if (value != nullptr ? putenv(users.data()) != 0 : unsetenv(kBus) != 0) EndOutOfMemory();
  return result;
}
