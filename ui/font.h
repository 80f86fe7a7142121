// SPDX-License-Identifier: MIT
// The layer's one built-in face: printable ASCII, drawn as bitmaps, so that no font files are
// needed; any other byte is a box. Every character has the same advance.
#pragma once

#include <cstdint>

namespace builtin_font {

inline constexpr int Advance = 7;      // pixels from one character to the next
inline constexpr int CellHeight = 16;  // character height 13 plus 3 of internal leading

// Row y (0 = top of the cell) of character c: bit 0 is the cell's leftmost column.
std::uint8_t GlyphRow(char c, int y);
// All CellHeight rows of character c, from the top, as GlyphRow gives them.
const std::uint8_t* Glyph(char c);

}  // namespace builtin_font
