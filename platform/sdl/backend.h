// SPDX-License-Identifier: MIT
// All that the SDL platform knows of its session, in one place: the window and its
// compositor's connection, asked of SDL once when the window opens. The platform, its
// window and the desktop services share it.
#pragma once

#include <SDL.h>

struct wl_display;

struct TSdlBackend {
  // While the form's window is open.
  SDL_Window* window = nullptr;
  wl_display* wayland = nullptr;
};
