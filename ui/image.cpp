// SPDX-License-Identifier: MIT
#include "ui/image.h"

#include <algorithm>
#include <cstring>

// Keeps an image's pixels unallocated while it is black all through, then in owned_ or in lent
// memory. Resize and Lend carry held content to new memory through CopyInto, before they change
// the fields that Row reads.
TPixelImage::TPixelImage(int width, int height) {
  Resize(width, height);
}

// With no area pixels_ stays nullptr, so Row has no memory to give.
void TPixelImage::Hold() const {
  if (width_ == 0 || height_ == 0) return;
  owned_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), BlackPixel);
  pixels_ = owned_.data();
}

void TPixelImage::CopyInto(TPixel* dst, int width, int height, int pitch, bool black_rest) const {
  // Nothing of an image not yet held but black.
  const int w = pixels_ == nullptr ? 0 : std::min(width, width_);
  for (int y = 0; y < height; ++y) {
    TPixel* row = dst + static_cast<std::ptrdiff_t>(y) * pitch;
    int kept = 0;
    if (y < height_ && w > 0) {
      std::memcpy(row, Row(y), sizeof(TPixel) * static_cast<std::size_t>(w));
      kept = w;
    } else if (!black_rest) {
      break;
    }
    // Growing from 4 to 6 pixels wide keeps 0 to 3 and blacks 4 and 5.
    if (black_rest) std::fill(row + kept, row + width, BlackPixel);
  }
}

void TPixelImage::Resize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (pixels_ == nullptr) {
    // Black it was, black it stays: held at its first row.
    width_ = width;
    height_ = height;
    pitch_ = width;
    return;
  }
  std::vector<TPixel> next(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                           BlackPixel);
  CopyInto(next.data(), width, height, width, true);
  owned_ = std::move(next);
  pixels_ = owned_.data();
  width_ = width;
  height_ = height;
  pitch_ = width;
}

void TPixelImage::Lend(TPixel* pixels, int width, int height, int pitch, bool black_already) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (pixels == nullptr) width = height = 0;
  // A null loan has size 0 by now, so nothing is written through it.
  if (pixels != pixels_) CopyInto(pixels, width, height, pitch, !black_already);
  // Freed only after the copy, which may read from owned_.
  owned_.clear();
  owned_.shrink_to_fit();
  pixels_ = pixels;
  width_ = width;
  height_ = height;
  pitch_ = pitch;
}
