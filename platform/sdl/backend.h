// SPDX-License-Identifier: MIT
// All that the SDL platform knows of its session, in one place: what the X display told at
// start, and the window with its handles in its window system (which of them is set says
// which one it is), asked of SDL once when the window opens. The window system, its window
// and the desktop services share it.
#pragma once

#include <SDL.h>

#include "platform/x11/x11_display.h"

struct wl_display;

struct TSdlBackend {
  TX11Probe x11_probe;  // on X11: what SDL does not read of the display itself

  // While the form's window is open.
  SDL_Window* window = nullptr;
  TX11Window x11;                 // on X11
  wl_display* wayland = nullptr;  // on Wayland
};
