#include "panel/status_panel.h"

#include "ui/sysutils.h"

void DrawStatusPanel(TCanvas& canvas, int spot_count, const bool (&channel_off)[3]) {
  const AnsiString count = IntToStr(spot_count);
  canvas.Brush->Color = clWhite;
  canvas.Pen->Color = clBlack;
  canvas.Font->SetSize(10);
  canvas.FillRect({0, 2, 30, 16});
  for (int i = 0; i < 3; ++i) {
    canvas.Font->Color = channel_off[i] ? clRed : clBlack;
    canvas.TextOut(10 * i + 2, 2, IntToStr(i + 1));
    if (i < 2) {
      canvas.MoveTo(10 * i + 10, 2);
      canvas.LineTo(10 * i + 10, 16);
    }
  }
  canvas.Brush->Color = clBlack;
  canvas.Font->Color = clSilver;
  canvas.TextOut(34, 2, count);
}

std::uint16_t ChannelCellKeyAt(int x, int y) {
  if (y < 2 || y > 16 || x < 0 || x > 29) return 0;
  return static_cast<std::uint16_t>(0x31 + x / 10);
}
