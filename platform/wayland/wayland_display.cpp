// SPDX-License-Identifier: MIT
#include "platform/wayland/wayland_display.h"

#include <wayland-client.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/linux/process.h"
#include "ui/sysutils.h"

namespace {

void Global(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
  if (std::strcmp(interface, wl_seat_interface.name) == 0) *static_cast<bool*>(data) = true;
}
void GlobalRemoved(void*, wl_registry*, uint32_t) {}
constexpr wl_registry_listener kListener{Global, GlobalRemoved};

}  // namespace

void ProbeWaylandDisplay(const std::string& name) {
  const std::string named = name.empty() ? "wayland-0" : name;
  // A name that is no path is a socket in XDG_RUNTIME_DIR: without it libwayland would
  // only say so on stderr itself, and the connection fail with no reason of its own.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (named.front() != '/' && (runtime == nullptr || *runtime == '\0'))
    throw Exception("cannot connect to the Wayland compositor " + named +
                    ": XDG_RUNTIME_DIR is not set, and the compositor's socket is there");
  wl_display* display = wl_display_connect(name.empty() ? nullptr : name.c_str());
  if (display == nullptr)
    throw Exception("cannot connect to the Wayland compositor " + named + ": " +
                    std::strerror(errno));
  bool seat = false;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kListener, &seat);
  const bool answered = wl_display_roundtrip(display) >= 0;
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  if (!answered)
    throw Exception("cannot connect to the Wayland compositor " + named + ": it does not answer");
  if (!seat)
    throw Exception("cannot use the Wayland compositor " + named +
                    ": it offers no seat (no keyboard or pointer)");
}

void EndIfWaylandLost(wl_display* display) {
  if (display == nullptr) return;
  const int error = wl_display_get_error(display);
  if (error == 0) return;
  char line[256];
  std::snprintf(line, sizeof line, "lost the connection to the Wayland compositor (%s)",
                std::strerror(error));
  EndWithError(line);
}
