// SPDX-License-Identifier: MIT
// What the window needs of a Wayland compositor beyond what SDL checks, and how to tell that
// the connection to it is lost.
#pragma once

#include <string>

struct wl_display;

// Connects to the compositor of this name (empty: the default) and checks that it offers a
// seat, which input needs and without which SDL fails. Throws Exception naming the
// compositor and the reason; says nothing on stderr itself.
void ProbeWaylandDisplay(const std::string& name);

// When the connection (a wl_display) has failed, as SDL reports by quitting: the compositor
// went away or ended it. Ends the program then, with one line on stderr and exit code 1,
// without touching the compositor again.
void EndIfWaylandLost(wl_display* display);
