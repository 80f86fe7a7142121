// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "platform/bell.h"

namespace {

struct BellCase {
  const char* name;
  // Which ways can sound: the sound theme, the window system, the terminal; '-' for a way
  // that is missing.
  const char* works;
  // The ways tried, in order, and whether one sounded.
  std::string tried;
  bool sounded;
};

class RingBellTest : public ::testing::TestWithParam<BellCase> {};

TEST_P(RingBellTest, TriesEachWayInOrderUntilOneSounds) {
  const BellCase& c = GetParam();
  std::string tried;
  auto way = [&](char name, int index) -> std::function<bool()> {
    if (c.works[index] == '-') return {};
    return [&tried, name, works = c.works[index] == 'y'] {
      tried += name;
      return works;
    };
  };
  const bool sounded = RingBell({way('S', 0), way('W', 1), way('T', 2)});
  EXPECT_EQ(tried, c.tried);
  EXPECT_EQ(sounded, c.sounded);
}

INSTANTIATE_TEST_SUITE_P(Ways, RingBellTest,
                         ::testing::Values(BellCase{"SoundThemeFirst", "yyy", "S", true},
                                           BellCase{"WindowSystemWithoutSoundTheme", "nyy", "SW",
                                                    true},
                                           BellCase{"TerminalLast", "nny", "SWT", true},
                                           BellCase{"NoneSounds", "nnn", "SWT", false},
                                           BellCase{"MissingWaysSkipped", "-ny", "WT", true},
                                           BellCase{"NoWaysAtAll", "---", "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
