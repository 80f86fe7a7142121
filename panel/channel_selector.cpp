// SPDX-License-Identifier: MIT
#include "panel/channel_selector.h"

// Folds keypad digits onto '1' to '3', then toggles the flag that the digit indexes.
TChannelKey SwitchChannel(std::uint16_t& key, bool (&channel_off)[3]) {
  if (key >= VK_NUMPAD1 && key <= VK_NUMPAD3)
    key = static_cast<std::uint16_t>(key - VK_NUMPAD1 + '1');
  if (key < '1' || key > '3') return TChannelKey::NotAChannel;
  bool& off = channel_off[key - '1'];
  if (off) {
    off = false;
    return TChannelKey::Switched;
  }
  // This channel is still on here, so a count of 2 makes it the last one.
  const int already_off = channel_off[0] + channel_off[1] + channel_off[2];
  if (already_off >= 2) return TChannelKey::Refused;
  off = true;
  return TChannelKey::Switched;
}
