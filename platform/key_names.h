// SPDX-License-Identifier: MIT
// The virtual-key code of a key by its place on the keyboard: XKB's name for the key
// ("AE01" is the first key of the digit row, whatever the layout prints on it).
#pragma once

#include <cstdint>
#include <string_view>

// 0 for keys that have no fitting code. The keypad's digits give their digit codes with
// Num Lock on and their navigation codes with it off.
std::uint16_t VirtualKeyFromKeyName(std::string_view name, bool num_lock);
