// SPDX-License-Identifier: MIT
#include <SDL_scancode.h>
#include <gtest/gtest.h>

#include "platform/sdl/sdl_keys.h"

namespace {

// Checks a table of SDL scancodes against the virtual key codes they map to, with Num Lock on or
// off. Num Lock matters for the keypad: keypad 1 gives 0x61 with it and 0x23 without, while the
// main 2 stays 0x32 with it on.
struct KeyCase {
  const char* why;
  // A plain int, so that a row can hold 9999, which is past the scancodes SDL defines.
  int scancode;
  bool num_lock;
  // 0 stands for no code, which unknown and out-of-range scancodes have to give too.
  std::uint16_t key;
};

TEST(VirtualKeyFromScancode, MapsThePhysicalKey) {
  const KeyCase cases[] = {
      {"main keyboard 1", SDL_SCANCODE_1, false, 0x31},
      {"main keyboard 2", SDL_SCANCODE_2, true, 0x32},
      {"main keyboard 3", SDL_SCANCODE_3, false, 0x33},
      {"main keyboard 0", SDL_SCANCODE_0, false, 0x30},
      {"keypad 1, Num Lock on", SDL_SCANCODE_KP_1, true, 0x61},
      {"keypad 2, Num Lock on", SDL_SCANCODE_KP_2, true, 0x62},
      {"keypad 3, Num Lock on", SDL_SCANCODE_KP_3, true, 0x63},
      {"keypad 1, Num Lock off: End", SDL_SCANCODE_KP_1, false, 0x23},
      {"keypad 2, Num Lock off: Down", SDL_SCANCODE_KP_2, false, 0x28},
      {"keypad 3, Num Lock off: Page Down", SDL_SCANCODE_KP_3, false, 0x22},
      {"keypad 0, Num Lock on", SDL_SCANCODE_KP_0, true, 0x60},
      {"a letter", SDL_SCANCODE_Q, false, 'Q'},
      {"F4, with which Alt closes", SDL_SCANCODE_F4, false, 0x73},
      {"Escape", SDL_SCANCODE_ESCAPE, false, 0x1B},
      {"left Alt", SDL_SCANCODE_LALT, false, 0x12},
      {"a key with no code", SDL_SCANCODE_APPLICATION, false, 0},
      {"an unknown scancode", SDL_SCANCODE_UNKNOWN, false, 0},
      {"beyond the table", 9999, false, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(VirtualKeyFromScancode(c.scancode, c.num_lock), c.key) << c.why;
}

}  // namespace
