// SPDX-License-Identifier: MIT
// The spot of the yardstick programs, computed once as a square of greys: 255 at the centre,
// fading ring by ring to nothing at the radius.
#pragma once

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
