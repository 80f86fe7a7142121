// SPDX-License-Identifier: MIT
// A spot: a disc of light, 255 at its centre and fading ring by ring (one ring per whole
// pixel of rounded distance) to its rim, in the colour channels that are on.
#pragma once

#include "ui/canvas.h"
#include "ui/graphics.h"

inline constexpr int SpotRadius = 100;

// The brightness at rounded distance d from the centre of a spot of radius r:
// 255 - round(d * 255 / r) with halves to even, for 0 <= d < r; 0 elsewhere.
int SpotLevel(int d, int r);

// The channels a spot is drawn in: white with the switched-off ones (red, green, blue)
// taken out.
TColor SpotChannels(const bool (&channel_off)[3]);

// Writes the spot of radius r centred on (cx, cy): every pixel whose level is not 0,
// each replacing what was there. Pixels outside the canvas are left out.
void PaintSpot(TCanvas& canvas, int cx, int cy, int r, TColor channels);
