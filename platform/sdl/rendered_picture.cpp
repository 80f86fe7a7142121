// SPDX-License-Identifier: MIT
#include "platform/sdl/rendered_picture.h"

#include <string>

#include "ui/sysutils.h"

// Copies the changed boxes of an image into a streaming texture and draws that texture over the
// whole window. Attach must have succeeded before Show puts anything out, and a new window size
// needs a new Attach: the texture and the scale of ToPixels keep the old size until then.
TRenderedPicture::TRenderedPicture(SDL_Window* window) : window_(window) {
  renderer_ = SDL_CreateRenderer(window, -1, 0);
  if (renderer_ == nullptr)
    throw Exception(std::string("cannot draw on the window: ") + SDL_GetError());
}

TRenderedPicture::~TRenderedPicture() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  SDL_DestroyRenderer(renderer_);
}

void TRenderedPicture::Attach(TPixelImage& image) {
  // Emptied first, so that an early return or a throw below leaves the image without a picture.
  image.Lend(nullptr, 0, 0, 0);
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
  width_ = height_ = 0;
  int width = 0, height = 0;
  if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0 || width <= 0 || height <= 0)
    return;  // nothing to show
  // The picture's bytes must fit an int: 20000 by 20000 at 4 bytes is 1.6 billion and passes,
  // 32767 by 32767 is over 4 billion and throws.
  if (static_cast<long long>(width) * height * static_cast<long long>(sizeof(TPixel)) > INT32_MAX)
    throw Exception("cannot draw on the window: no memory for a picture of " + IntToStr(width) +
                    " by " + IntToStr(height) + " pixels");
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                               width, height);
  if (texture_ == nullptr)
    throw Exception(std::string("cannot draw on the window: ") + SDL_GetError());
  image.Resize(width, height);
  width_ = width;
  height_ = height;
}

void TRenderedPicture::Show(const TPixelImage& image, std::span<const TRect> boxes) {
  if (texture_ == nullptr || boxes.empty()) return;
  for (const TRect& shown : boxes) {
    // Clipped, since the copy reads straight from the image's rows.
    const TRect box = Intersect(shown, image.Bounds());
    if (box.IsEmpty()) continue;
    const SDL_Rect rect{box.Left, box.Top, box.Width(), box.Height()};
    SDL_UpdateTexture(texture_, &rect, image.Row(box.Top) + box.Left,
                      static_cast<int>(sizeof(TPixel)) * image.Width());
  }
  // A frame is presented whole: the texture holds all of the picture.
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
}

TPoint TRenderedPicture::ToPixels(TPoint points) const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  if (w <= 0 || h <= 0 || width_ == 0) return points;
  // Multiplied before dividing, to keep the fraction: in a window 800 points wide with a 1200
  // pixel picture, point 101 becomes 151.
  return {static_cast<int>(static_cast<long long>(points.X) * width_ / w),
          static_cast<int>(static_cast<long long>(points.Y) * height_ / h)};
}
