// SPDX-License-Identifier: MIT
#include "field/icon.h"

#include <algorithm>

#include "field/spot.h"
#include "ui/canvas.h"

namespace {

// Whether the pixel (x, y) lies in the square of `size` whose corners are rounded with
// radius c: in a corner, its centre lies within c of the corner circle's centre (in halves
// of a pixel, to stay whole).
bool InRoundedSquare(int x, int y, int size, int c) {
  const long long dx = std::max({2LL * c - 2 * x - 1, 2LL * x + 1 - 2LL * (size - c), 0LL});
  const long long dy = std::max({2LL * c - 2 * y - 1, 2LL * y + 1 - 2LL * (size - c), 0LL});
  return dx * dx + dy * dy <= 4LL * c * c;
}

}  // namespace

void DrawIcon(TPixelImage& image, int size) {
  image.Resize(0, 0);
  image.Resize(size, size);
  TCanvas canvas(image);
  // The scalable icon's proportions: a spot of radius 30 and corners of 8, of 64.
  PaintSpot(canvas, size / 2, size / 2, (size * 30 + 32) / 64, clWhite);
  const int corner = (size * 8 + 32) / 64;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      if (!InRoundedSquare(x, y, size, corner)) image.Row(y)[x] &= ~OpaqueAlpha;
}
