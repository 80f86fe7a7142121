// SPDX-License-Identifier: MIT
// The spot of the yardstick programs, computed once as a square of greys: 255 at the centre,
// fading ring by ring to nothing at the radius.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr int kSpotRadius = 100, kSpotSide = 2 * kSpotRadius + 1;

inline std::vector<std::uint32_t> SpotSquare() {
  std::vector<std::uint32_t> square(kSpotSide * kSpotSide, 0);
  for (int y = 0; y < kSpotSide; ++y)
    for (int x = 0; x < kSpotSide; ++x) {
      const int dx = x - kSpotRadius, dy = y - kSpotRadius;
      int ring = 0;
      while ((ring + 1) * (ring + 1) <= dx * dx + dy * dy) ++ring;
      if (ring >= kSpotRadius) continue;
      const std::uint32_t grey =
          255u * static_cast<std::uint32_t>(kSpotRadius - ring) / kSpotRadius;
      square[static_cast<std::size_t>(y * kSpotSide + x)] = grey << 16 | grey << 8 | grey;
    }
  return square;
}

// The box of the picture that a spot centred at (cx, cy) covers; empty where it lies off it.
struct SpotBox {
  int left, top, right, bottom;
  bool Empty() const { return left >= right || top >= bottom; }
};

// Draws the spot's lit pixels into a picture of 32-bit pixels, `pitch` bytes a row, clipped
// to it; returns the box it covers.
inline SpotBox DrawSpotSquare(const std::vector<std::uint32_t>& spot, char* pixels, int pitch,
                              int width, int height, int cx, int cy) {
  const SpotBox box{std::max(cx - kSpotRadius, 0), std::max(cy - kSpotRadius, 0),
                    std::min(cx + kSpotRadius + 1, width), std::min(cy + kSpotRadius + 1, height)};
  if (box.Empty()) return box;
  for (int y = box.top; y < box.bottom; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(y) * pitch);
    const std::uint32_t* from = &spot[static_cast<std::size_t>((y - cy + kSpotRadius) * kSpotSide)];
    for (int x = box.left; x < box.right; ++x)
      if (const std::uint32_t grey = from[x - cx + kSpotRadius]; grey != 0) row[x] = grey;
  }
  return box;
}
