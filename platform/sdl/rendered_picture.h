// SPDX-License-Identifier: MIT
// The window's picture where SDL draws it through a renderer (Wayland, where SDL's window
// surface has no other way): in the output's own pixels, also on a scaled output, where SDL
// counts the window's size in points. The image has pixels of its own, copied into a
// texture where shown.
#pragma once

#include <SDL.h>

#include <span>

#include "ui/graphics.h"
#include "ui/image.h"

class TRenderedPicture {
 public:
  // Throws Exception when the window has no renderer to be had.
  explicit TRenderedPicture(SDL_Window* window);
  ~TRenderedPicture();
  TRenderedPicture(const TRenderedPicture&) = delete;
  TRenderedPicture& operator=(const TRenderedPicture&) = delete;

  // A new, black picture of the window's size in pixels, which `image` draws on from now
  // on. Throws Exception when there is none of that size to be had; the image then has none.
  void Attach(TPixelImage& image);
  // Shows these boxes of the picture, and the rest as it was.
  void Show(const TPixelImage& image, std::span<const TRect> boxes);
  // A point of the window in SDL's points, in the picture's pixels.
  TPoint ToPixels(TPoint points) const;

 private:
  SDL_Window* window_;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int width_ = 0, height_ = 0;  // the picture's, in pixels
};
