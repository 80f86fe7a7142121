// SPDX-License-Identifier: MIT
// A spot: a disc of light, 255 at its centre and fading ring by ring (one ring per whole
// pixel of rounded distance) to its rim, in the colour channels that are on.
#pragma once

#include "ui/canvas.h"
#include "ui/graphics.h"

inline constexpr int SpotRadius = 100;

// The brightness at rounded distance d from the centre of a spot of radius r:
// 255 - round(d * 255 / r) with halves to even, for 0 <= d < r; 0 elsewhere.
constexpr int SpotLevel(int d, int r) {
  if (r <= 0 || d < 0 || d >= r) return 0;
  const long long n = 255LL * d;
  long long q = n / r;
  const long long twice_rest = 2 * (n % r);
  if (twice_rest > r || (twice_rest == r && q % 2 == 1)) ++q;
  return static_cast<int>(255 - q);
}

// The channels a spot is drawn in: white with the switched-off ones (red, green, blue)
// taken out.
TColor SpotChannels(const bool (&channel_off)[3]);

// Writes the spot of radius r centred on (cx, cy): every pixel whose level is not 0,
// each replacing what was there. Pixels outside the canvas are left out.
void PaintSpot(TCanvas& canvas, int cx, int cy, int r, TColor channels);
