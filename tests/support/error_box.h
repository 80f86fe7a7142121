// SPDX-License-Identifier: MIT
// The real program's error box on a private X server, found and handled as a user would:
// by its window's name, and the main window sized from outside to a size with no picture.
#pragma once

#include <string>

#include "x_session.h"

struct BoxGeometry {
  int left = 0, top = 0, width = 0, height = 0;
};

// The error box, a window captioned with the program's name; 0 while there is none.
unsigned long FindBox(XSession& x);
// Waits at most 5 s for the box; 0 when none came.
unsigned long WaitForBox(XSession& x);
// Waits at most 5 s until no box is up.
bool WaitForNoBox(XSession& x);
BoxGeometry GeometryOf(XSession& x, unsigned long window);

// Sizes the main window from outside; a window manager first restores it from maximised,
// as it keeps a maximised window its size. 32767 by 32767 has no picture: the box comes up.
void ResizeMainWindow(XSession& x, int width, int height);
// Back to the whole screen: maximised again under a window manager, else sized to it.
void RestoreMainWindow(XSession& x);
