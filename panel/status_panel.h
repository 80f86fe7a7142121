// The status panel in the top-left corner: three cells with the digits 1, 2, 3 (red when
// their channel is off, black otherwise) on white, and the number of spots to the right,
// silver on black.
#pragma once

#include <cstdint>

#include "ui/canvas.h"

// Draws the panel. Leaves the canvas with a black brush, a black pen and a silver font of
// 10 points.
void DrawStatusPanel(TCanvas& canvas, int spot_count, const bool (&channel_off)[3]);

// The key code of the digit whose cell is under (x, y), or 0 off the cells. A cell reaches
// one row lower than it is drawn.
std::uint16_t ChannelCellKeyAt(int x, int y);
