// SPDX-License-Identifier: MIT
#include "platform/sdl/withheld.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <optional>
#include <string>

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
  setenv(kBus, "disabled:", 1);
  const int result = init();
  if (users)
    setenv(kBus, users->c_str(), 1);
  else
    unsetenv(kBus);
  return result;
}
