// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "panel/channel_selector.h"

namespace {

// Feeds single key codes to SwitchChannel and checks its answer together with a three-element
// array in which true means switched off. The key goes in by reference and may be rewritten, so
// the tests pass a local copy and keep the original to compare with. One test carries the array
// through a sequence of keys; the others start from a fresh array for each key.
struct Step {
  std::uint16_t key;
  TChannelKey outcome;
  bool red_off, green_off, blue_off;
};

TEST(SwitchChannel, KeepsAtLeastOneChannelOn) {
  const Step steps[] = {
      {'1', TChannelKey::Switched, true, false, false},
      {'2', TChannelKey::Switched, true, true, false},
      {'3', TChannelKey::Refused, true, true, false},  // the last one on stays on
      {'1', TChannelKey::Switched, false, true, false},
      {'3', TChannelKey::Switched, false, true, true},
      {'2', TChannelKey::Switched, false, false, true},  // switching on is always allowed
      {'3', TChannelKey::Switched, false, false, false},
  };
  // Kept across the steps, so the order of the table matters: '3' is refused while red and green
  // are off, and accepted once '1' has brought red back.
  bool off[3] = {false, false, false};
  for (const auto& s : steps) {
    std::uint16_t key = s.key;
    EXPECT_EQ(SwitchChannel(key, off), s.outcome) << "key " << char(s.key);
    EXPECT_EQ(off[0], s.red_off);
    EXPECT_EQ(off[1], s.green_off);
    EXPECT_EQ(off[2], s.blue_off);
  }
}

TEST(SwitchChannel, KeypadDigitsActAsTheMainKeyboardsAndAreRewritten) {
  const std::pair<std::uint16_t, std::uint16_t> keys[] = {
      {VK_NUMPAD1, '1'}, {VK_NUMPAD2, '2'}, {VK_NUMPAD3, '3'}};
  for (const auto& [key, digit] : keys) {
    bool off[3] = {false, false, false};
    std::uint16_t k = key;
    EXPECT_EQ(SwitchChannel(k, off), TChannelKey::Switched);
    EXPECT_EQ(k, digit);
    // Maps '1' to '3' onto indexes 0 to 2.
    EXPECT_TRUE(off[digit - '1']);
  }
}

TEST(SwitchChannel, OtherKeysChangeNothing) {
  // '0', '4', keypad 0 and 4, the keypad's 1-3 with Num Lock off (End, Down, Page Down),
  // letters, and codes at the ends of the range.
  for (std::uint16_t key :
       {std::uint16_t{'0'}, std::uint16_t{'4'}, VK_NUMPAD0, VK_NUMPAD4, VK_END, VK_DOWN, VK_NEXT,
        std::uint16_t{'A'}, std::uint16_t{0}, std::uint16_t{0xFFFF}, std::uint16_t{0x131}}) {
    // Red starts off, so that a stray reset would show as well as a stray switching off.
    bool off[3] = {true, false, false};
    std::uint16_t k = key;
    EXPECT_EQ(SwitchChannel(k, off), TChannelKey::NotAChannel) << std::hex << key;
    EXPECT_EQ(k, key);
    EXPECT_TRUE(off[0] && !off[1] && !off[2]);
  }
}

}  // namespace
