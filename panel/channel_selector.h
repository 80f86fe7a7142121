// SPDX-License-Identifier: MIT
// The channel switches: the digits 1, 2, 3 (main keyboard or keypad) switch the red,
// green and blue channels of new spots off and on; at least one channel stays on.
#pragma once

#include <cstdint>

#include "ui/virtual_keys.h"

enum class TChannelKey {
  NotAChannel,  // any other key: nothing changes
  Switched,     // the channel was switched off or back on
  Refused,      // switching off the last channel that is on
};

// Applies one key-down. Rewrites a keypad digit in `key` to the main keyboard's digit.
TChannelKey SwitchChannel(std::uint16_t& key, bool (&channel_off)[3]);
