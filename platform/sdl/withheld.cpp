// SPDX-License-Identifier: MIT
#include "platform/sdl/withheld.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/linux/process.h"

// SDL links libX11 directly: this, exported by the executable, comes first.
extern "C" {

// No input method: SDL then reads keys without one, as the program needs them.
__attribute__((visibility("default"))) XIM XOpenIM(Display*, struct _XrmHashBucketRec*, char*,
                                                   char*) {
  return nullptr;
}
}

int WithoutInputMethodAndDBus(const std::function<int()>& init) {
  constexpr const char* kBus = "DBUS_SESSION_BUS_ADDRESS";
  std::optional<std::string> users;
  if (const char* value = std::getenv(kBus); value != nullptr) users = value;
  if (setenv(kBus, "disabled:", 1) != 0) EndOutOfMemory();
  const int result = init();
  if (users ? setenv(kBus, users->c_str(), 1) != 0 : unsetenv(kBus) != 0) EndOutOfMemory();
  return result;
}
