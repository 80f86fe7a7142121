// SPDX-License-Identifier: MIT
// The virtual-key code of a key of the keyboard, from SDL's scancode: the physical key,
// whatever the layout.
#pragma once

#include <cstdint>

// 0 for keys that have no fitting code. The keypad's digits give their digit codes with
// Num Lock on and their navigation codes with it off.
std::uint16_t VirtualKeyFromScancode(int scancode, bool num_lock);
