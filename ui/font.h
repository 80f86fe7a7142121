// SPDX-License-Identifier: MIT
// The layer's one built-in face: digits 0-9 and the hyphen-minus, drawn as bitmaps, so
// that no font files are needed. Every character, drawn or not, has the same advance.
#pragma once

#include <cstdint>

namespace builtin_font {

inline constexpr int Advance = 7;      // pixels from one character to the next
inline constexpr int CellHeight = 16;  // character height 13 plus 3 of internal leading

// Row y (0 = top of the cell) of character c: bit 0 is the cell's leftmost column.
// Characters without a glyph are empty.
std::uint8_t GlyphRow(char c, int y);

}  // namespace builtin_font
