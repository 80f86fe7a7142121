// SPDX-License-Identifier: MIT
// The virtual-key codes that key events carry: one code for each key of the keyboard,
// whatever the layout. Digits and letters are their own upper-case characters ('1', 'A').
#pragma once

#include <cstdint>

inline constexpr std::uint16_t VK_BACK = 0x08, VK_TAB = 0x09, VK_CLEAR = 0x0C, VK_RETURN = 0x0D,
                               VK_SHIFT = 0x10, VK_CONTROL = 0x11, VK_MENU = 0x12, VK_PAUSE = 0x13,
                               VK_CAPITAL = 0x14, VK_ESCAPE = 0x1B, VK_SPACE = 0x20,
                               VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24,
                               VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28,
                               VK_INSERT = 0x2D, VK_DELETE = 0x2E;

inline constexpr std::uint16_t VK_NUMPAD0 = 0x60, VK_NUMPAD1 = 0x61, VK_NUMPAD2 = 0x62,
                               VK_NUMPAD3 = 0x63, VK_NUMPAD4 = 0x64, VK_NUMPAD5 = 0x65,
                               VK_NUMPAD6 = 0x66, VK_NUMPAD7 = 0x67, VK_NUMPAD8 = 0x68,
                               VK_NUMPAD9 = 0x69, VK_MULTIPLY = 0x6A, VK_ADD = 0x6B,
                               VK_SUBTRACT = 0x6D, VK_DECIMAL = 0x6E, VK_DIVIDE = 0x6F;

// F1 to F12 follow one another.
inline constexpr std::uint16_t VK_F1 = 0x70, VK_F4 = 0x73, VK_F12 = 0x7B;

inline constexpr std::uint16_t VK_NUMLOCK = 0x90, VK_SCROLL = 0x91;
