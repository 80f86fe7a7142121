// SPDX-License-Identifier: MIT
#include "ui/font.h"

#include <array>

namespace builtin_font {
namespace {

// Glyphs drawn as text, '#' inked: 5 columns at cell columns 1-5 (one blank column each
// side keeps neighbours apart), 9 rows at cell rows 4-12 (leading above, descent below).
constexpr int kTop = 4;
constexpr int kRows = 9;

struct Glyph {
  char c;
  std::array<const char*, kRows> rows;
};

constexpr std::array<Glyph, 11> kGlyphs{{
    {'0', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'1', {"  #  ", " ##  ", "# #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "#####"}},
    {'2', {" ### ", "#   #", "    #", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"}},
    {'3', {" ### ", "#   #", "    #", "    #", "  ## ", "    #", "    #", "#   #", " ### "}},
    {'4', {"   # ", "  ## ", " # # ", "#  # ", "#  # ", "#####", "   # ", "   # ", "   # "}},
    {'5', {"#####", "#    ", "#    ", "#### ", "    #", "    #", "    #", "#   #", " ### "}},
    {'6', {" ### ", "#   #", "#    ", "#    ", "#### ", "#   #", "#   #", "#   #", " ### "}},
    {'7', {"#####", "    #", "    #", "   # ", "   # ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'8', {" ### ", "#   #", "#   #", "#   #", " ### ", "#   #", "#   #", "#   #", " ### "}},
    {'9', {" ### ", "#   #", "#   #", "#   #", " ####", "    #", "    #", "#   #", " ### "}},
    {'-', {"     ", "     ", "     ", "     ", "#####", "     ", "     ", "     ", "     "}},
}};

constexpr std::uint8_t Bits(const char* row) {
  std::uint8_t bits = 0;
  for (int i = 0; row[i] != '\0'; ++i)
    if (row[i] == '#') bits |= static_cast<std::uint8_t>(1u << (i + 1));
  return bits;
}

// Every character's rows as bits, made once at compile time: text drawing looks a row up
// per character and row, not per pixel.
using Table = std::array<std::array<std::uint8_t, CellHeight>, 256>;
constexpr Table MakeTable() {
  Table table{};
  for (const Glyph& g : kGlyphs)
    for (int y = 0; y < kRows; ++y)
      table[static_cast<unsigned char>(g.c)][static_cast<std::size_t>(kTop + y)] =
          Bits(g.rows[static_cast<std::size_t>(y)]);
  return table;
}
constexpr Table kTable = MakeTable();

}  // namespace

std::uint8_t GlyphRow(char c, int y) {
  if (y < 0 || y >= CellHeight) return 0;
  return kTable[static_cast<unsigned char>(c)][static_cast<std::size_t>(y)];
}

}  // namespace builtin_font
