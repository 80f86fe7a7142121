// SPDX-License-Identifier: MIT
// What the window needs of an X display beyond what SDL reads, and how the program ends when
// the display or the window goes away. Part of the SDL window system.
#pragma once

#include <string>

#include "ui/graphics.h"

struct TX11Display {
  // A visual with 8 bits a channel, where the screen's default visual has other depths; 0
  // keeps the default.
  unsigned long VisualId = 0;
  // The monitor under the pointer, in screen coordinates; empty when the display cannot say.
  TRect Monitor;
};

// Reads it from the display of this name. Throws Exception naming the display and the
// reason when it cannot be opened or drawn on; says nothing on stderr itself.
TX11Display ProbeX11Display(const std::string& name);

// From now on a lost connection to the display ends the program at once, with one line on
// stderr and exit code 1, without touching the display again; so do errors saying that the
// watched window no longer exists. Other protocol errors are reported and the program goes
// on. Called before SDL opens the display: SDL keeps the handlers it finds.
void EndWhenX11Lost();
// The window whose destruction by another program ends the program; 0 for none.
void WatchX11Window(unsigned long window);

// From now on the display's releases of keys other than modifiers are dropped as they are
// read, before SDL sees them: the program uses none, and SDL searches the whole queue of
// events for a key repeat at each one, which makes a backlog with keys cost its square.
// Presses all stay, and so do the modifiers' releases, which SDL's modifier state needs.
void DropX11KeyReleases(void* display);

// Gives the window an opaque black background and shows it: from now on the display itself
// shows black wherever the program has put nothing (a new window, an exposed part, a new
// size), so that only what was drawn needs putting. Returns that black as the window's
// pixel value.
unsigned long PaintX11BackgroundBlack(void* display, unsigned long window);

// Shows these rectangles of the window in that black, in one request.
void ShowX11Black(void* display, unsigned long window, unsigned long black, const TRect* rects,
                  int count);
