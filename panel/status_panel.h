// SPDX-License-Identifier: MIT
// The status panel in the top-left corner: three cells with the digits 1, 2, 3 (red when
// their channel is off, black otherwise) on white, and the number of spots to the right,
// silver on black.
#pragma once

#include <cstdint>

#include "ui/canvas.h"
#include "ui/graphics.h"

// Where the panel lies, in pixels of the window; the drawing and the hit test both read it.
inline constexpr TRect PanelRect{0, 2, 30, 16};  // white; its right and bottom edges excluded
inline constexpr int PanelCellWidth = 10;        // cell i covers x 10i to 10i + 9
inline constexpr int PanelDigitInset = 2;        // from a cell's left edge to its digit's
inline constexpr TPoint PanelCountAt{34, 2};     // the top-left corner of the spot count
// A press hits a cell one row lower than the cell is drawn.
inline constexpr TRect PanelHitRect{PanelRect.Left, PanelRect.Top, PanelRect.Right,
                                    PanelRect.Bottom + 1};

// Draws the panel. Leaves the canvas with a black brush, a black pen and a silver font of
// 10 points.
void DrawStatusPanel(TCanvas& canvas, int spot_count, const bool (&channel_off)[3]);

// The key code of the digit whose cell is under (x, y), or 0 off the cells.
std::uint16_t ChannelCellKeyAt(int x, int y);
