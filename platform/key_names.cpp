// SPDX-License-Identifier: MIT
#include "platform/key_names.h"

#include <array>

#include "ui/virtual_keys.h"

namespace {

// Turns a key name into a virtual-key code, trying numbered rows first and then two tables of
// exact names. Numbered yields a position within a row, from which the code follows by arithmetic
// or by indexing a string of letters. The first match wins, and a name that nothing accepts gives
// 0.
struct Named {
  std::string_view name;
  std::uint16_t key;
};

// The letters by their place on a QWERTY keyboard, row by row.
constexpr std::string_view kLetterRows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
// Parallel to kLetterRows: one index picks both the prefix and its letters, so the two must keep
// the same order.
constexpr std::string_view kLetterRowNames[] = {"AD", "AC", "AB"};

// The keypad with Num Lock off acts as the navigation keys printed under its digits.
struct Keypad {
  std::string_view name;
  std::uint16_t on, off;
};
constexpr Keypad kKeypad[] = {
    {"KP1", VK_NUMPAD1, VK_END},    {"KP2", VK_NUMPAD2, VK_DOWN},    {"KP3", VK_NUMPAD3, VK_NEXT},
    {"KP4", VK_NUMPAD4, VK_LEFT},   {"KP5", VK_NUMPAD5, VK_CLEAR},   {"KP6", VK_NUMPAD6, VK_RIGHT},
    {"KP7", VK_NUMPAD7, VK_HOME},   {"KP8", VK_NUMPAD8, VK_UP},      {"KP9", VK_NUMPAD9, VK_PRIOR},
    {"KP0", VK_NUMPAD0, VK_INSERT}, {"KPDL", VK_DECIMAL, VK_DELETE},
};

constexpr Named kOthers[] = {
    {"RTRN", VK_RETURN}, {"KPEN", VK_RETURN},   {"ESC", VK_ESCAPE},    {"BKSP", VK_BACK},
    {"TAB", VK_TAB},     {"SPCE", VK_SPACE},    {"CAPS", VK_CAPITAL},  {"SCLK", VK_SCROLL},
    {"PAUS", VK_PAUSE},  {"NMLK", VK_NUMLOCK},  {"INS", VK_INSERT},    {"DELE", VK_DELETE},
    {"HOME", VK_HOME},   {"END", VK_END},       {"PGUP", VK_PRIOR},    {"PGDN", VK_NEXT},
    {"LEFT", VK_LEFT},   {"RGHT", VK_RIGHT},    {"UP", VK_UP},         {"DOWN", VK_DOWN},
    {"KPDV", VK_DIVIDE}, {"KPMU", VK_MULTIPLY}, {"KPSU", VK_SUBTRACT}, {"KPAD", VK_ADD},
    {"LFSH", VK_SHIFT},  {"RTSH", VK_SHIFT},    {"LCTL", VK_CONTROL},  {"RCTL", VK_CONTROL},
    {"LALT", VK_MENU},   {"RALT", VK_MENU},
};

// "AE01" to "AE12", "FK01" to "FK24": the key's number in its row, 0 where it is not one.
int Numbered(std::string_view name, std::string_view row) {
  // Exactly two characters must follow the prefix, so "AE1" gives 0 and the reads of name[2] and
  // name[3] stay in range.
  if (name.size() != 4 || name.substr(0, 2) != row) return 0;
  const char tens = name[2], ones = name[3];
  if (tens < '0' || tens > '9' || ones < '0' || ones > '9') return 0;
  return (tens - '0') * 10 + (ones - '0');
}

}  // namespace

std::uint16_t VirtualKeyFromKeyName(std::string_view name, bool num_lock) {
  // The digit row runs from 1 to 9 and then 0: AE01 gives '1', AE10 gives '0'.
  if (const int n = Numbered(name, "AE"); n >= 1 && n <= 10)
    return static_cast<std::uint16_t>(n == 10 ? '0' : '0' + n);
  if (const int n = Numbered(name, "FK"); n >= 1 && n <= 12)
    return static_cast<std::uint16_t>(VK_F1 + n - 1);
  for (std::size_t row = 0; row < std::size(kLetterRows); ++row) {
    const int n = Numbered(name, kLetterRowNames[row]);
    // AC01 gives 'A' and AC09 gives 'L'; AC10 is past the nine letters of its row and ends at 0.
    if (n >= 1 && static_cast<std::size_t>(n) <= kLetterRows[row].size())
      return static_cast<std::uint16_t>(kLetterRows[row][static_cast<std::size_t>(n - 1)]);
  }
  for (const Keypad& k : kKeypad)
    if (name == k.name) return num_lock ? k.on : k.off;
  for (const Named& k : kOthers)
    if (name == k.name) return k.key;
  return 0;
}
