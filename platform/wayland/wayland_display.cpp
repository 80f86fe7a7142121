// SPDX-License-Identifier: MIT
#include "platform/wayland/wayland_display.h"

#include <sys/un.h>
#include <wayland-client.h>

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/linux/process.h"
#include "ui/sysutils.h"

namespace {

// libwayland's own messages (a socket path too long, a protocol error) would be lines of
// its own beside the program's one.
void Quiet(const char*, va_list) {}

}  // namespace

// The name is settled first, then the socket's path is built from it for the checks alone: the
// connection itself is asked for by name.
wl_display* ConnectWayland() {
  // Set before the connection is tried, since the handler holds for the whole process and a failed
  // connect would already write through it.
  wl_log_set_handler_client(Quiet);
  const char* set = std::getenv("WAYLAND_DISPLAY");
  // An empty variable counts as unset, so the name has at least one character and front() below is
  // valid.
  const std::string name = set != nullptr && *set != '\0' ? set : "wayland-0";
  std::string path = name;
  if (name.front() != '/') {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime == '\0')
      throw Exception("cannot connect to the Wayland compositor " + name +
                      ": XDG_RUNTIME_DIR is not set, and the compositor's socket is there");
    path = std::string(runtime) + "/" + name;
  }
  // The path needs a byte for its closing NUL: with Linux's 108-byte sun_path, 107 bytes pass and
  // 108 are refused here.
  if (path.size() >= sizeof(sockaddr_un{}.sun_path))
    throw Exception("cannot connect to the Wayland compositor " + name + ": its socket's path is " +
                    IntToStr(static_cast<int>(path.size())) + " bytes long, and at most " +
                    IntToStr(static_cast<int>(sizeof(sockaddr_un{}.sun_path)) - 1) + " can be");
  // Cleared so that a value left by an earlier call is not given as the reason; a failure that
  // sets none reads "refused".
  errno = 0;
  wl_display* display = wl_display_connect(name.c_str());
  if (display == nullptr)
    throw Exception("cannot connect to the Wayland compositor " + name + ": " +
                    (errno != 0 ? std::strerror(errno) : "refused"));
  return display;
}

void EndWaylandLost(wl_display* display) {
  char line[256];
  const wl_interface* interface = nullptr;
  std::uint32_t id = 0;
  // With no display the error stays 0 and is told as EPIPE below.
  const int error = display != nullptr ? wl_display_get_error(display) : 0;
  // Only a protocol error carries a code, an interface and an object's id; the interface may still
  // be null.
  if (error == EPROTO) {
    const std::uint32_t code = wl_display_get_protocol_error(display, &interface, &id);
    std::snprintf(line, sizeof line,
                  "the Wayland compositor ended the connection: error %u on %s@%u", code,
                  interface != nullptr ? interface->name : "an object", id);
  } else {
    std::snprintf(line, sizeof line, "lost the connection to the Wayland compositor (%s)",
                  std::strerror(error != 0 ? error : EPIPE));
  }
  EndWithError(line);
}
