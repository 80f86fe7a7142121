// SPDX-License-Identifier: MIT
// Colours, rectangles and the drawing tools (brush, pen, font) a canvas carries.
#pragma once

#include <algorithm>
#include <cstdint>

// A colour as 0x00BBGGRR: red in the lowest byte. Values with the top byte 0xFF name a
// colour of the desktop's scheme instead; ColorToRGB resolves them.
using TColor = std::uint32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clWindowText = 0xFF000008;

// A colour of the desktop's scheme (index is the low byte of a scheme colour).
TColor SchemeColor(unsigned index);

// The plain 0x00BBGGRR value of any colour, scheme colours included.
inline TColor ColorToRGB(TColor color) {
  return (color >> 24) == 0xFF ? SchemeColor(color & 0xFF) : color & 0xFFFFFF;
}

inline constexpr TColor RGB(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return TColor{r} | TColor{g} << 8 | TColor{b} << 16;
}

// A coordinate worked out in 64 bits, brought back into the range of int.
constexpr int ClampToInt(long long v) {
  return static_cast<int>(std::clamp<long long>(v, -2147483647LL - 1, 2147483647LL));
}

struct TPoint {
  int X = 0;
  int Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

// Left and top are inside, Right and Bottom just outside.
struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  constexpr int Width() const { return Right - Left; }
  constexpr int Height() const { return Bottom - Top; }
  constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  friend bool operator==(const TRect&, const TRect&) = default;
};

// The smallest rectangle holding both; an empty one adds nothing.
constexpr TRect Union(const TRect& a, const TRect& b) {
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
          std::max(a.Bottom, b.Bottom)};
}

// The common part, empty (all zero) when there is none.
constexpr TRect Intersect(const TRect& a, const TRect& b) {
  const TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
                std::min(a.Bottom, b.Bottom)};
  return r.IsEmpty() ? TRect{} : r;
}

struct TBrush {
  TColor Color = clWhite;
};

struct TPen {
  TColor Color = clBlack;
};

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = unsigned;  // a set of TFontStyle bits

inline constexpr int DEFAULT_CHARSET = 1;
inline constexpr int RUSSIAN_CHARSET = 204;

// The canvas's font: its colour and size. Every font is drawn with the layer's one built-in
// face. Screens count as 96 pixels per inch.
class TFont {
 public:
  static constexpr int PixelsPerInch = 96;

  TColor Color = clWindowText;

  // Negative: the character height in pixels, internal leading excluded.
  int Height() const { return height_; }
  void SetHeight(int height) { height_ = height; }
  // In points: Size 10 is a character height of 13 pixels.
  int Size() const;
  void SetSize(int points);

 private:
  int height_ = -11;
};
