// SPDX-License-Identifier: MIT
// All that the SDL platform knows of its session, in one place: the driver, chosen once at
// start, and the window with its handles in that window system, asked of SDL once when the
// window opens. The window system, its window and the desktop services share it.
#pragma once

#include <SDL.h>

#include "platform/x11/x11_display.h"

struct wl_display;

struct TSdlBackend {
  enum class Driver { X11, Wayland };
  Driver driver = Driver::X11;
  TX11Probe x11_probe;  // on X11: what SDL does not read of the display itself

  // While the form's window is open.
  SDL_Window* window = nullptr;
  TX11Window x11;                 // on X11
  wl_display* wayland = nullptr;  // on Wayland
};
