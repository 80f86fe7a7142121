// SPDX-License-Identifier: MIT
// What SDL would set up at start that the program never uses: an input method (the program
// takes no text; Xlib's own parses the locale's whole Compose table, about 11 ms of every
// start, and spins for ever on an endless one) and D-Bus (for IBus and the screensaver;
// without a session bus it runs the first dbus-launch found on PATH). And what it need not
// do again: its first X connection is the one the program probed the display with, its
// atoms already asked for (x11_display.h).
#pragma once

#include <functional>

// Runs SDL's start-up (`init`) without them: the executable answers SDL's request for an
// input method itself, as refused, and D-Bus is given an address of no transport, so that
// it fails at once, without a connection or a process; SDL then never tries again. The
// environment is the user's again afterwards. Returns what `init` returned.
int WithoutInputMethodAndDBus(const std::function<int()>& init);
