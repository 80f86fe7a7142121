// SPDX-License-Identifier: MIT
#include "ui/image.h"

#include <algorithm>
#include <cstring>

#include "ui/touched_pages.h"

TPixelImage::TPixelImage(int width, int height) {
  Resize(width, height);
}

void TPixelImage::CopyInto(TPixel* dst, int width, int height, int pitch, bool black_rest) const {
  const int w = std::min(width, width_);
  for (int y = 0; y < height; ++y) {
    TPixel* row = dst + static_cast<std::ptrdiff_t>(y) * pitch;
    int kept = 0;
    if (y < height_ && w > 0) {
      std::memcpy(row, Row(y), sizeof(TPixel) * static_cast<std::size_t>(w));
      kept = w;
    } else if (!black_rest) {
      break;
    }
    if (black_rest) std::fill(row + kept, row + width, BlackPixel);
  }
}

namespace {

// Blacks the pixels of the rows of this memory that lie on pages the process has touched.
void BlackTouchedRows(TPixel* pixels, int width, int height, int pitch) {
  if (width <= 0 || height <= 0) return;
  const std::size_t span = (static_cast<std::size_t>(height - 1) * static_cast<std::size_t>(pitch) +
                            static_cast<std::size_t>(width)) *
                           sizeof(TPixel);
  ForEachTouchedRun(pixels, span, [&](std::size_t offset, std::size_t length) {
    const std::size_t from = offset / sizeof(TPixel);
    const std::size_t to = (offset + length + sizeof(TPixel) - 1) / sizeof(TPixel);
    const auto p = static_cast<std::size_t>(pitch);
    for (std::size_t y = from / p; y < static_cast<std::size_t>(height) && y * p < to; ++y) {
      const std::size_t a = std::max(from, y * p),
                        b = std::min(to, y * p + static_cast<std::size_t>(width));
      if (a < b) std::fill(pixels + a, pixels + b, BlackPixel);
    }
  });
}

}  // namespace

void TPixelImage::Resize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  std::vector<TPixel> next(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                           BlackPixel);
  CopyInto(next.data(), width, height, width, true);
  owned_ = std::move(next);
  pixels_ = owned_.data();
  width_ = width;
  height_ = height;
  pitch_ = width;
}

void TPixelImage::Lend(TPixel* pixels, int width, int height, int pitch, bool zeros_are_black) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (pixels == nullptr) width = height = 0;
  if (pixels != pixels_) {
    if (zeros_are_black) BlackTouchedRows(pixels, width, height, pitch);
    CopyInto(pixels, width, height, pitch, !zeros_are_black);
  }
  owned_.clear();
  owned_.shrink_to_fit();
  pixels_ = pixels;
  width_ = width;
  height_ = height;
  pitch_ = pitch;
}
