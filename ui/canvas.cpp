#include "ui/canvas.h"

#include <algorithm>
#include <cstdlib>

#include "ui/font.h"

namespace {
__extension__ typedef __int128 Int128;  // a product of two 64-bit values
}  // namespace

void TCanvas::SetPixel(int x, int y, TColor color) {
  if (!Inside(x, y)) return;
  image_.Row(y)[x] = PixelFromColor(ColorToRGB(color));
  Changed({x, y, x + 1, y + 1});
}

TColor TCanvas::GetPixel(int x, int y) const {
  if (!Inside(x, y)) return clBlack;
  return ColorFromPixel(image_.Row(y)[x]);
}

void TCanvas::FillRect(const TRect& rect) {
  const TRect r = Intersect(rect, image_.Bounds());
  if (r.IsEmpty()) return;
  const TPixel p = PixelFromColor(ColorToRGB(brush_.Color));
  for (int y = r.Top; y < r.Bottom; ++y)
    std::fill(image_.Row(y) + r.Left, image_.Row(y) + r.Right, p);
  Changed(r);
}

int TCanvas::TextWidth(std::string_view text) const {
  const auto width = static_cast<long long>(text.size()) * builtin_font::Advance;
  return static_cast<int>(std::min<long long>(width, 0x7FFFFFFF));
}

int TCanvas::TextHeight(std::string_view) const {
  return builtin_font::CellHeight;
}

void TCanvas::TextOut(int x, int y, std::string_view text) {
  const TPixel ink = PixelFromColor(ColorToRGB(font_.Color));
  const TPixel paper = PixelFromColor(ColorToRGB(brush_.Color));
  const long long right = static_cast<long long>(x) + TextWidth(text);
  const TRect cells =
      Intersect({x, y, static_cast<int>(std::min<long long>(right, 0x7FFFFFFF)),
                 static_cast<int>(std::min<long long>(
                     static_cast<long long>(y) + builtin_font::CellHeight, 0x7FFFFFFF))},
                image_.Bounds());
  for (int py = cells.Top; py < cells.Bottom; ++py) {
    TPixel* row = image_.Row(py);
    for (int px = cells.Left; px < cells.Right; ++px) {
      const long long offset = static_cast<long long>(px) - x;
      const char c = text[static_cast<std::size_t>(offset / builtin_font::Advance)];
      const int column = static_cast<int>(offset % builtin_font::Advance);
      const bool inked = builtin_font::GlyphRow(c, py - y) >> column & 1u;
      row[px] = inked ? ink : paper;
    }
  }
  Changed(cells);
  pen_pos_ = {static_cast<int>(std::min<long long>(right, 0x7FFFFFFF)), y};
}

void TCanvas::LineTo(int x, int y) {
  // Bresenham along the major axis, halves rounded towards the start; only the steps that can land
  // inside the image are walked, so a line of any length costs at most the image's size.
  const long long x0 = pen_pos_.X, y0 = pen_pos_.Y;
  const long long dx = static_cast<long long>(x) - x0, dy = static_cast<long long>(y) - y0;
  const bool x_major = std::llabs(dx) >= std::llabs(dy);
  const long long major = x_major ? std::llabs(dx) : std::llabs(dy);
  const long long minor = x_major ? std::llabs(dy) : std::llabs(dx);
  const long long s_major = (x_major ? dx : dy) < 0 ? -1 : 1;
  const long long s_minor = (x_major ? dy : dx) < 0 ? -1 : 1;
  const long long start = x_major ? x0 : y0;
  const long long limit = x_major ? image_.Width() : image_.Height();
  // Steps i in [0, major) whose major coordinate start + s_major * i lies in [0, limit).
  long long first = 0, last = major - 1;
  if (s_major > 0) {
    first = std::max(first, -start);
    last = std::min(last, limit - 1 - start);
  } else {
    first = std::max(first, start - (limit - 1));
    last = std::min(last, start);
  }
  const TPixel p = PixelFromColor(ColorToRGB(pen_.Color));
  TRect drawn;
  for (long long i = first; i <= last; ++i) {
    const auto offset = static_cast<long long>((static_cast<Int128>(2) * i * minor + major - 1) /
                                               (static_cast<Int128>(2) * major));
    const long long a = start + s_major * i;
    const long long b = (x_major ? y0 : x0) + s_minor * offset;
    const long long px = x_major ? a : b, py = x_major ? b : a;
    if (!Inside(px, py)) continue;
    image_.Row(static_cast<int>(py))[px] = p;
    drawn = Union(drawn, {static_cast<int>(px), static_cast<int>(py), static_cast<int>(px) + 1,
                          static_cast<int>(py) + 1});
  }
  Changed(drawn);
  pen_pos_ = {x, y};
}

void TCanvas::DrawLevels(int x, int y, int width, int height, const std::uint8_t* levels,
                         std::ptrdiff_t stride, TColor channels) {
  const long long right = static_cast<long long>(x) + std::max(width, 0);
  const long long bottom = static_cast<long long>(y) + std::max(height, 0);
  const TRect r = Intersect({x, y, static_cast<int>(std::min<long long>(right, 0x7FFFFFFF)),
                             static_cast<int>(std::min<long long>(bottom, 0x7FFFFFFF))},
                            image_.Bounds());
  if (r.IsEmpty()) return;
  const TPixel mask = PixelFromColor(ColorToRGB(channels));
  for (int py = r.Top; py < r.Bottom; ++py) {
    const std::uint8_t* src = levels + (py - y) * stride + (r.Left - x);
    TPixel* dst = image_.Row(py) + r.Left;
    const int n = r.Width();
    // Branch-free so that the compiler can vectorise it: a grey v is v in every byte.
    for (int i = 0; i < n; ++i) {
      const TPixel v = src[i];
      dst[i] = v != 0 ? (v * 0x010101u) & mask : dst[i];
    }
  }
  Changed(r);
}

TRect TCanvas::TakeChanged() {
  const TRect r = changed_;
  changed_ = {};
  return r;
}
