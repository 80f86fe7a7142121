// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/bell.h"

namespace {

// Checks how a bell is chosen and how often the sound theme is used, without playing a sound or
// reading a clock. RingBell gets a list of callables that note their letter when called, so the
// resulting string shows which ran and in what order. TThemeBellRule gets the time as an argument
// and a pair of callbacks into FakeTheme, whose counters show whether the rule asked about a
// playing sound or started a new one.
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
    // A missing way is an empty function, which would throw if called, and not one that returns
    // false. So "-ny" must leave "WT" in tried, with no S.
    if (c.works[index] == '-') return {};
    // The name and the result are copied, since the parameters of way are gone when the callable
    // runs; tried outlives it and is shared by reference.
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

// The sound theme as the rule sees it: whether a sound plays, whether a new one starts.
struct FakeTheme {
  bool playing = false, starts = true;
  int started = 0, asked = 0;
  TThemeBellRule::Sound Sound() {
    // The callbacks point back to this object, so a fresh Sound for each ring still sees the same
    // state and counters.
    return {.Playing =
                [this] {
                  ++asked;
                  return playing;
                },
            .Play =
                [this] {
                  // Adds 1 or 0, so a start that fails is not counted.
                  started += starts;
                  return starts;
                }};
  }
};

TEST(ThemeBellRule, OneSoundStandsForTheBellsWhileItPlays) {
  TThemeBellRule rule;
  FakeTheme theme;
  EXPECT_TRUE(rule.Ring(0, theme.Sound()));
  theme.playing = true;
  // These 99 bells report success although nothing new starts: the sound already playing stands
  // for them.
  for (std::uint64_t t = 1; t < 100; ++t) EXPECT_TRUE(rule.Ring(t, theme.Sound()));
  EXPECT_EQ(theme.started, 1) << "a backlog of refused clicks rings one bell";
  theme.playing = false;
  EXPECT_TRUE(rule.Ring(100, theme.Sound()));
  EXPECT_EQ(theme.started, 2) << "once it has ended, the next bell sounds anew";
}

TEST(ThemeBellRule, AfterAFailureTheThemeRestsForFiveSeconds) {
  TThemeBellRule rule;
  FakeTheme theme;
  theme.starts = false;
  EXPECT_FALSE(rule.Ring(1000, theme.Sound()));
  theme.starts = true;
  // Taken after the failed ring, so only later questions count. Of the rings at 1001, 5999 and
  // 6000, just the last may ask, hence one more.
  const int asked = theme.asked;
  struct {
    std::uint64_t at;
    bool sounds;
    const char* why;
  } cases[] = {
      {1001, false, "at once after the failure"},
      {1000 + TThemeBellRule::RetryAfterMs - 1, false, "a millisecond before the five seconds"},
      {1000 + TThemeBellRule::RetryAfterMs, true, "five seconds later it is tried again"},
  };
  for (const auto& c : cases) EXPECT_EQ(rule.Ring(c.at, theme.Sound()), c.sounds) << c.why;
  EXPECT_EQ(theme.asked, asked + 1) << "while resting the theme is not even asked";
  EXPECT_EQ(TThemeBellRule::RetryAfterMs, 5000u);
}

}  // namespace
