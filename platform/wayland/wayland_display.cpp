// SPDX-License-Identifier: MIT
#include "platform/wayland/wayland_display.h"

#include <fcntl.h>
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

// libwayland's last message (a protocol error's text, an event it cannot read): kept for
// the one line of the end it comes before, not written beside it. Its handler carries no
// data of its own, so the message has a place here.
char last_message[256];

void Keep(const char* format, va_list args) {
  std::vsnprintf(last_message, sizeof last_message, format, args);
  // One line, of what can be shown: the text is the compositor's.
  for (char* c = last_message; *c != '\0'; ++c)
    if (static_cast<unsigned char>(*c) < 0x20 || *c == 0x7F) *c = ' ';
  for (std::size_t n = std::strlen(last_message); n > 0 && last_message[n - 1] == ' '; --n)
    last_message[n - 1] = '\0';
}

const char* Setting(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

// A compositor that started the program on a socket of its own names its descriptor in
// WAYLAND_SOCKET, which libwayland then takes in place of any WAYLAND_DISPLAY.
wl_display* ConnectToSocket(const char* set) {
  char* end = nullptr;
  errno = 0;
  const long fd = std::strtol(set, &end, 10);
  const std::string named =
      std::string("cannot connect to the Wayland compositor on WAYLAND_SOCKET=") + set;
  if (errno != 0 || end == set || *end != '\0' || fd < 0 || fd > INT32_MAX)
    throw Exception(named + ": it is no descriptor's number");
  if (fcntl(static_cast<int>(fd), F_GETFD) < 0)
    throw Exception(named + ": no such descriptor is open");
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr)
    throw Exception(named + ": " + (errno != 0 ? std::strerror(errno) : "refused"));
  return display;
}

}  // namespace

wl_display* ConnectWayland() {
  wl_log_set_handler_client(Keep);
  if (const char* socket = Setting("WAYLAND_SOCKET")) return ConnectToSocket(socket);
  const char* set = Setting("WAYLAND_DISPLAY");
  const std::string name = set != nullptr ? set : "wayland-0";
  std::string path = name;
  if (name.front() != '/') {
    const char* runtime = Setting("XDG_RUNTIME_DIR");
    if (runtime == nullptr)
      throw Exception("cannot connect to the Wayland compositor " + name +
                      ": XDG_RUNTIME_DIR is not set, so the compositor's socket cannot be found");
    path = std::string(runtime) + "/" + name;
  }
  if (path.size() >= sizeof(sockaddr_un{}.sun_path))
    throw Exception("cannot connect to the Wayland compositor " + name + ": its socket's path is " +
                    IntToStr(static_cast<int>(path.size())) + " bytes long, and at most " +
                    IntToStr(static_cast<int>(sizeof(sockaddr_un{}.sun_path)) - 1) + " can be");
  errno = 0;
  wl_display* display = wl_display_connect(name.c_str());
  if (display == nullptr)
    throw Exception("cannot connect to the Wayland compositor " + name + ": " +
                    (errno != 0 ? std::strerror(errno) : "refused"));
  return display;
}

void EndWaylandLost(wl_display* display) {
  char line[512];
  const wl_interface* interface = nullptr;
  std::uint32_t id = 0;
  const int error = display != nullptr ? wl_display_get_error(display) : 0;
  if (error == EPROTO) {
    // libwayland has said it with the compositor's own words ("wl_surface@3: error 2: …").
    const std::uint32_t code = wl_display_get_protocol_error(display, &interface, &id);
    if (last_message[0] != '\0')
      std::snprintf(line, sizeof line, "the Wayland compositor ended the connection: %s",
                    last_message);
    else
      std::snprintf(line, sizeof line,
                    "the Wayland compositor ended the connection: error %u on %s@%u", code,
                    interface != nullptr ? interface->name : "an object", id);
  } else if (last_message[0] != '\0') {
    // What libwayland could not read (an event of no such number, a message cut short),
    // which ends the connection as well.
    std::snprintf(line, sizeof line, "the Wayland compositor sent what cannot be read: %s",
                  last_message);
  } else {
    std::snprintf(line, sizeof line, "lost the connection to the Wayland compositor (%s)",
                  std::strerror(error != 0 ? error : EPIPE));
  }
  EndWithError(line);
}
