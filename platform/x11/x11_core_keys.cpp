// SPDX-License-Identifier: MIT
#include "platform/x11/x11_core_keys.h"

#include <X11/keysym.h>

#include <string_view>

namespace {

// Turns a key's symbols into a four-character key name: digits, function keys and letters by
// arithmetic on their symbols, the rest by table. KeyNameOfSymbols tries the symbols in order and
// asks NameOf about each; Name and Numbered build the array. A zero first character means no name,
// and the search goes on past such a result. Nothing is kept between calls.
struct Named {
  KeySym symbol;
  std::string_view name;
};

// The keypad's keys by both their symbols, Num Lock's and the navigation one under it.
constexpr Named kNamed[] = {
    {XK_KP_1, "KP1"},         {XK_KP_End, "KP1"},       {XK_KP_2, "KP2"},
    {XK_KP_Down, "KP2"},      {XK_KP_3, "KP3"},         {XK_KP_Next, "KP3"},
    {XK_KP_4, "KP4"},         {XK_KP_Left, "KP4"},      {XK_KP_5, "KP5"},
    {XK_KP_Begin, "KP5"},     {XK_KP_6, "KP6"},         {XK_KP_Right, "KP6"},
    {XK_KP_7, "KP7"},         {XK_KP_Home, "KP7"},      {XK_KP_8, "KP8"},
    {XK_KP_Up, "KP8"},        {XK_KP_9, "KP9"},         {XK_KP_Prior, "KP9"},
    {XK_KP_0, "KP0"},         {XK_KP_Insert, "KP0"},    {XK_KP_Decimal, "KPDL"},
    {XK_KP_Delete, "KPDL"},   {XK_KP_Enter, "KPEN"},    {XK_KP_Divide, "KPDV"},
    {XK_KP_Multiply, "KPMU"}, {XK_KP_Subtract, "KPSU"}, {XK_KP_Add, "KPAD"},
    {XK_Return, "RTRN"},      {XK_Escape, "ESC"},       {XK_BackSpace, "BKSP"},
    {XK_Tab, "TAB"},          {XK_space, "SPCE"},       {XK_Caps_Lock, "CAPS"},
    {XK_Scroll_Lock, "SCLK"}, {XK_Pause, "PAUS"},       {XK_Num_Lock, "NMLK"},
    {XK_Insert, "INS"},       {XK_Delete, "DELE"},      {XK_Home, "HOME"},
    {XK_End, "END"},          {XK_Prior, "PGUP"},       {XK_Next, "PGDN"},
    {XK_Left, "LEFT"},        {XK_Right, "RGHT"},       {XK_Up, "UP"},
    {XK_Down, "DOWN"},        {XK_Shift_L, "LFSH"},     {XK_Shift_R, "RTSH"},
    {XK_Control_L, "LCTL"},   {XK_Control_R, "RCTL"},   {XK_Alt_L, "LALT"},
    {XK_Alt_R, "RALT"},       {XK_Meta_L, "LALT"},      {XK_Meta_R, "RALT"},
};

// The row's index here picks the prefix in the array below, so both must keep the same order. 's'
// is second in the second row: AC02.
constexpr std::string_view kLetterRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
constexpr std::string_view kLetterRowNames[] = {"AD", "AC", "AB"};

// Shorter text is padded with zeros; a name of four has no terminator.
std::array<char, 4> Name(std::string_view text) {
  std::array<char, 4> name{};
  for (std::size_t i = 0; i < name.size() && i < text.size(); ++i) name[i] = text[i];
  return name;
}

// A name of a row and a key's number in it, from 1 ("AE01").
std::array<char, 4> Numbered(std::string_view row, int n) {
  // Holds for 0 to 99: 24 gives '2' and '4', while 100 would give a character past '9'.
  return {row[0], row[1], static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
}

std::array<char, 4> NameOf(KeySym s) {
  if (s >= XK_1 && s <= XK_9) return Numbered("AE", static_cast<int>(s - XK_1) + 1);
  // The symbol of 0 comes before that of 1, but its key follows 9: AE10.
  if (s == XK_0) return Numbered("AE", 10);
  if (s >= XK_F1 && s <= XK_F24) return Numbered("FK", static_cast<int>(s - XK_F1) + 1);
  if (s >= XK_A && s <= XK_Z) s += XK_a - XK_A;
  // These symbols equal their character codes, so the cast below gives the letter to find.
  if (s >= XK_a && s <= XK_z)
    for (std::size_t row = 0; row < std::size(kLetterRows); ++row)
      if (const std::size_t at = kLetterRows[row].find(static_cast<char>(s));
          at != std::string_view::npos)
        return Numbered(kLetterRowNames[row], static_cast<int>(at) + 1);
  for (const Named& n : kNamed)
    if (n.symbol == s) return Name(n.name);
  return {};
}

}  // namespace

// Gaps and unnamed symbols are skipped; an empty span gives the empty name.
std::array<char, 4> KeyNameOfSymbols(std::span<const KeySym> symbols) {
  for (const KeySym s : symbols)
    if (s != NoSymbol)
      if (const std::array<char, 4> name = NameOf(s); name[0] != '\0') return name;
  return {};
}
