#include "ui/graphics.h"

#include <algorithm>

namespace {

// The scheme of a plain light desktop; index is the low byte of a scheme colour.
TColor SchemeColor(unsigned index) {
  switch (index) {
    case 5:  // window background
      return clWhite;
    case 8:  // window text
      return clBlack;
    default:
      return clBlack;
  }
}

// Rounds a / b to the nearest integer, halves away from zero; b > 0.
int DivRound(int a, int b) {
  return a >= 0 ? (a + b / 2) / b : -((-a + b / 2) / b);
}

}  // namespace

TColor ColorToRGB(TColor color) {
  if ((color >> 24) == 0xFF) return SchemeColor(color & 0xFF);
  return color & 0xFFFFFF;
}

TRect Union(const TRect& a, const TRect& b) {
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
          std::max(a.Bottom, b.Bottom)};
}

TRect Intersect(const TRect& a, const TRect& b) {
  TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
          std::min(a.Bottom, b.Bottom)};
  return r.IsEmpty() ? TRect{} : r;
}

int TFont::Size() const {
  return DivRound(-height_ * 72, PixelsPerInch);
}

void TFont::SetSize(int points) {
  height_ = -DivRound(points * PixelsPerInch, 72);
}
