// SPDX-License-Identifier: MIT
// The least SDL2 program that opens Spots' window: borderless at the work area's size, on
// a plain software surface, one black frame shown. A left click draws a 5 by 5 white
// square where it is released; a right click blacks the window out again.
#include <SDL.h>

int main() {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // As Spots: no pointer grab of SDL's own at every click, which costs X round trips.
  SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Rect bounds;
  SDL_GetDisplayUsableBounds(0, &bounds);
  SDL_Window* window = SDL_CreateWindow("bare", bounds.x, bounds.y, bounds.w, bounds.h,
                                        SDL_WINDOW_BORDERLESS | SDL_WINDOW_MAXIMIZED);
  if (window == nullptr) return 1;
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  SDL_FillRect(surface, nullptr, 0);
  SDL_UpdateWindowSurface(window);
  SDL_Event e;
  while (SDL_WaitEvent(&e) && e.type != SDL_QUIT) {
    if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT) {
      SDL_Rect r{e.button.x - 2, e.button.y - 2, 5, 5};
      SDL_FillRect(surface, &r, 0xFFFFFF);
      SDL_UpdateWindowSurfaceRects(window, &r, 1);
    } else if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_RIGHT) {
      SDL_FillRect(surface, nullptr, 0);
      SDL_UpdateWindowSurface(window);
    }
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
