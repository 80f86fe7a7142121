// SPDX-License-Identifier: MIT
// The services of the desktop the program runs on: the bell, the pointer, and the error
// display. The window system's backend installs its own; before it does (and in tests)
// a headless one answers: a silent bell, the pointer at the origin, errors on stderr.
#pragma once

#include "ui/graphics.h"

class TDesktop {
 public:
  virtual ~TDesktop() = default;
  virtual void Bell() {}
  // The pointer's position in screen coordinates.
  virtual TPoint CursorPos() { return {}; }
  // Shows an error to the user, who dismisses it. Allocates nothing that can throw, so that
  // it can report even a lack of memory.
  virtual void ShowError(const char* caption, const char* text);
};

// The desktop in use.
TDesktop& Desktop();
// Makes `desktop` the one in use (nullptr: the headless one); returns the previous one.
TDesktop* SetDesktop(TDesktop* desktop);

// The system beep.
void Beep();

// The pointer's position in screen coordinates: while a mouse event is handled, where that
// event was made (a queued click is placed where it was made, not where the pointer is
// now), else the desktop's pointer.
void GetCursorPos(TPoint* point);

// The screen position of the mouse event being handled, for GetCursorPos; nullptr when the
// event handled is no mouse event.
void SetEventPointer(const TPoint* screen);
