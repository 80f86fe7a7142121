// SPDX-License-Identifier: MIT
#include "ui/graphics.h"

// The scheme of a plain light desktop.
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

namespace {

// Rounds a / b to the nearest integer, halves away from zero; b > 0.
int DivRound(long long a, long long b) {
  return ClampToInt(a >= 0 ? (a + b / 2) / b : -((-a + b / 2) / b));
}

}  // namespace

int TFont::Size() const {
  return DivRound(-static_cast<long long>(height_) * 72, PixelsPerInch);
}

void TFont::SetSize(int points) {
  height_ = -DivRound(static_cast<long long>(points) * PixelsPerInch, 72);
}
