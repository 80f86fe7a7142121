// SPDX-License-Identifier: MIT
// A 32-bit image in the window system's pixel layout (0xAARRGGBB), the memory a canvas
// draws on. It either owns its pixels or draws on memory lent to it (the window's own
// surface), so that the window's picture is held once.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/graphics.h"

using TPixel = std::uint32_t;  // 0xAARRGGBB

// Every pixel is opaque: on a screen whose visual has an alpha channel, a compositor would
// otherwise show the window as transparent.
inline constexpr TPixel OpaqueAlpha = 0xFF000000;
inline constexpr TPixel BlackPixel = OpaqueAlpha;

// TColor (0x00BBGGRR) and the image's layout differ in the order of red and blue.
constexpr TPixel PixelFromColor(TColor c) {
  return OpaqueAlpha | (c & 0x00FF00) | (c & 0xFF) << 16 | (c >> 16 & 0xFF);
}
constexpr TColor ColorFromPixel(TPixel p) {
  return (p & 0x00FF00) | (p & 0xFF) << 16 | (p >> 16 & 0xFF);
}

class TPixelImage {
 public:
  TPixelImage() = default;
  // An owned, black image; negative sizes count as 0.
  TPixelImage(int width, int height);

  TPixelImage(const TPixelImage&) = delete;
  TPixelImage& operator=(const TPixelImage&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  TRect Bounds() const { return {0, 0, width_, height_}; }

  // An image is held in memory from the first row asked for: one black all through costs
  // nothing until then (a form's image before its window has a size, say).
  TPixel* Row(int y) {
    if (pixels_ == nullptr) Hold();
    return pixels_ + static_cast<std::ptrdiff_t>(y) * pitch_;
  }
  const TPixel* Row(int y) const {
    if (pixels_ == nullptr) Hold();
    return pixels_ + static_cast<std::ptrdiff_t>(y) * pitch_;
  }

  // Owned pixels of a new size; what fits is kept at the same place, new area is black.
  void Resize(int width, int height);
  // Draws on lent memory from now on (pitch in pixels), first copying in what fits of the
  // current content. The rest is blacked, unless the lender says that the memory is black
  // already: whoever lends memory knows best how to black it cheaply. The memory must
  // outlive its use here.
  void Lend(TPixel* pixels, int width, int height, int pitch, bool black_already = false);

 private:
  // Copies what fits of the content into dst; with `black_rest`, blacks the rest of it.
  void CopyInto(TPixel* dst, int width, int height, int pitch, bool black_rest) const;
  // Owns the black pixels of an image not yet held.
  void Hold() const;

  // Not yet held (nullptr) is black all through: holding it changes nothing that shows.
  mutable std::vector<TPixel> owned_;
  mutable TPixel* pixels_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  int pitch_ = 0;
};
