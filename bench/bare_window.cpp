// SPDX-License-Identifier: MIT
// A lean SDL2 program that does Spots' job the way a careful SDL program would: borderless
// at the work area's size, on a plain software surface, with SDL's defaults otherwise. Its
// first frame is what Spots shows first, the white panel alone; a left click draws a spot
// of radius 100 where it is released and shows its square; a right click blacks out what
// was drawn. No spacing rule and no count: what it costs is SDL's, not Spots' rules.
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "spot_square.h"

int main() {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Without a window manager the focus follows the pointer, and SDL drops a click that comes
  // within 10 ms of a focus change: every click sent right after a move.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Rect bounds;
  SDL_GetDisplayUsableBounds(0, &bounds);
  SDL_Window* window = SDL_CreateWindow("bare", bounds.x, bounds.y, bounds.w, bounds.h,
                                        SDL_WINDOW_BORDERLESS | SDL_WINDOW_MAXIMIZED);
  if (window == nullptr) return 1;
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr || surface->format->BytesPerPixel != 4) return 1;
  // The surface is fresh shared memory, black already: the panel is all there is to draw.
  const SDL_Rect panel{0, 2, 30, 14};
  SDL_FillRect(surface, &panel, 0xFFFFFF);
  SDL_UpdateWindowSurfaceRects(window, &panel, 1);

  std::vector<std::uint32_t> spot(kSpotSide * kSpotSide);
  SpotSquare(spot.data());
  std::vector<SDL_Rect> drawn;
  SDL_Event e;
  while (SDL_WaitEvent(&e) && e.type != SDL_QUIT) {
    if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT) {
      const SpotBox box =
          DrawSpotSquare(spot.data(), static_cast<char*>(surface->pixels), surface->pitch,
                         surface->w, surface->h, e.button.x, e.button.y);
      if (SpotBoxEmpty(box)) continue;
      const SDL_Rect r{box.left, box.top, box.right - box.left, box.bottom - box.top};
      SDL_UpdateWindowSurfaceRects(window, &r, 1);
      drawn.push_back(r);
    } else if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_RIGHT) {
      for (const SDL_Rect& r : drawn) SDL_FillRect(surface, &r, 0);
      if (!drawn.empty())
        SDL_UpdateWindowSurfaceRects(window, drawn.data(), static_cast<int>(drawn.size()));
      drawn.clear();
    }
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
