// SPDX-License-Identifier: MIT
// The connection to the Wayland compositor: reached with reasons of the program's own, and
// its end, when the compositor goes away or ends it, as one line.
#pragma once

#include <string>

struct wl_display;

// Connects to the compositor on the descriptor that WAYLAND_SOCKET names, as a compositor
// starts a client of its own; else to the one WAYLAND_DISPLAY names (wayland-0 where it is
// unset), a socket in XDG_RUNTIME_DIR unless the name is a path. Throws Exception naming the
// compositor and the reason; libwayland says nothing on stderr, now or later.
wl_display* ConnectWayland();

// Ends the program, with one line on stderr and exit code 1, where the connection has
// failed: the compositor went away, or ended it for an error of the program's.
[[noreturn]] void EndWaylandLost(wl_display* display);
