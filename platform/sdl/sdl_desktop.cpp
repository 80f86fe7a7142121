// SPDX-License-Identifier: MIT
#include "platform/sdl/sdl_desktop.h"

#include <unistd.h>

#include <cstdio>

// Rings the bell, finds the pointer and shows errors, with the backend's window where one is open.
// That window is null before opening and after closing, so each use tests it first.
void SdlDesktop::Bell() {
  RingBell({.SoundTheme =
                [this] {
                  return theme_rule_.Ring(
                      SDL_GetTicks64(),
                      {.Playing = [this] { return sounds_.Playing(); },
                       .Play = [this] { return sounds_.Play("bell-window-system"); }});
                },
            .WindowSystem = {},
            .Terminal =
                [] {
                  // The bell character goes to a terminal only; a redirected stderr gets no stray
                  // byte.
                  if (!isatty(STDERR_FILENO)) return false;
                  std::fputc('\a', stderr);
                  std::fflush(stderr);
                  return true;
                }});
}

TPoint SdlDesktop::CursorPos() {
  int x = 0, y = 0;
  SDL_Window* window = backend_.window;
  // SDL's mouse state is relative to the focused window, so the window's origin is added.
  if (window != nullptr && SDL_GetMouseFocus() == window) {
    int left = 0, top = 0;
    SDL_GetMouseState(&x, &y);
    SDL_GetWindowPosition(window, &left, &top);
    return {left + x, top + y};
  }
  SDL_GetGlobalMouseState(&x, &y);
  return {x, y};
}

void SdlDesktop::ShowError(const char* caption, const char* text) {
  // Comes before the box, which blocks until the user dismisses it.
  TDesktop::ShowError(caption, text);
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, BoxParent());
}

SDL_Window* SdlDesktop::BoxParent() const {
  SDL_Window* window = backend_.window;
  if (window == nullptr) return nullptr;
  SDL_Rect display;
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  const int index = SDL_GetWindowDisplayIndex(window);
  if (index < 0 || SDL_GetDisplayBounds(index, &display) != 0) return nullptr;
  // A window 3000 wide on a display of 1920 gives no parent.
  return w <= display.w && h <= display.h ? window : nullptr;
}
