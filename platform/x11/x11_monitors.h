// SPDX-License-Identifier: MIT
// The monitors of an X screen: which one a window opens on, and keeping a window on one
// when the screen changes under it.
#pragma once

#include <X11/Xlib.h>

#include <span>
#include <vector>

#include "platform/x11/x11_display.h"
#include "ui/graphics.h"

// The monitor holding the point (the first that does), else the first; empty when there
// is none.
inline TRect MonitorUnder(std::span<const TRect> monitors, TPoint p) {
  for (const TRect& m : monitors)
    if (p.X >= m.Left && p.X < m.Right && p.Y >= m.Top && p.Y < m.Bottom) return m;
  return monitors.empty() ? TRect{} : monitors.front();
}

// The screen's monitors, in screen coordinates; none where the display cannot tell them
// apart.
std::vector<TRect> X11Monitors(Display* d);
// The monitor under the pointer, asked in two steps (TX11MonitorQuestion).
TX11MonitorQuestion AskX11MonitorUnderPointer(Display* d, int screen);
// Empty where the display cannot tell. Once for each question.
TRect X11MonitorAnswer(Display* d, const TX11MonitorQuestion& question);
// The screen's monitors, else the whole screen as one, of the size the server last said
// (Xlib's own figure of it follows no change that the program reads itself).
std::vector<TRect> X11MonitorsOrScreen(Display* d, int screen_width, int screen_height);

// Where no window manager places the window (none says so, and none has framed it), keeps
// the window on a monitor when the screen changes under it: a maximised window fills the
// monitor it is on, whatever its new size or turn; another moves only where it lies on no
// monitor any more (a monitor unplugged). A window on no monitor goes to the nearest one, all
// of it, as at start. Where a window manager places it, that is its to decide.
// `wm_check` is the atom _NET_SUPPORTING_WM_CHECK; the screen's size is its new one.
void KeepX11WindowOnAMonitor(const TX11Window& w, Atom wm_check, bool maximised, int screen_width,
                             int screen_height);
