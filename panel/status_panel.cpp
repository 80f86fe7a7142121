// SPDX-License-Identifier: MIT
#include "panel/status_panel.h"

#include "ui/sysutils.h"

// Draws the panel and maps a point back to a digit key, both from the same cell width and related
// rectangles, so cells and hits move together.
void DrawStatusPanel(TCanvas& canvas, int spot_count, const bool (&channel_off)[3]) {
  const AnsiString count = IntToStr(spot_count);
  canvas.Brush->Color = clWhite;
  canvas.Pen->Color = clBlack;
  canvas.Font->SetSize(10);
  canvas.FillRect(PanelRect);
  for (int i = 0; i < 3; ++i) {
    const int cell = PanelRect.Left + PanelCellWidth * i;
    canvas.Font->Color = channel_off[i] ? clRed : clBlack;
    canvas.TextOut(cell + PanelDigitInset, PanelRect.Top, IntToStr(i + 1));
    if (i < 2) {
      // The separator at the next cell's left edge.
      canvas.MoveTo(cell + PanelCellWidth, PanelRect.Top);
      canvas.LineTo(cell + PanelCellWidth, PanelRect.Bottom);
    }
  }
  // These settings outlive the call; the cells needed others.
  canvas.Brush->Color = clBlack;
  canvas.Font->Color = clSilver;
  canvas.TextOut(PanelCountAt.X, PanelCountAt.Y, count);
}

std::uint16_t ChannelCellKeyAt(int x, int y) {
  const TRect& hit = PanelHitRect;
  if (x < hit.Left || x >= hit.Right || y < hit.Top || y >= hit.Bottom) return 0;
  // An x of 10 to 19 gives 1, hence '2'; the bounds check keeps the quotient within 0 to 2.
  return static_cast<std::uint16_t>('1' + (x - hit.Left) / PanelCellWidth);
}
