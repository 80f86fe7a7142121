// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <random>

#include "app/Unit1.h"
#include "main_form_harness.h"
#include "storm/event_storm.h"
#include "storm/x11_storm.h"

namespace {

// Runs the form's storm and the X11 storm from fixed seeds, so that a failure can be repeated,
// then checks that thousands of cycles of placing and clearing spots leave resident memory level.
// A storm reports a fault as text, and empty text is success. Each storm must also show that it
// did something, or one that delivered nothing would pass.
TEST(EventStorm, KeepsTheStateTrueThroughRandomEvents) {
  for (std::uint32_t seed : {1u, 20261222u, 4242u}) {
    std::mt19937 random(seed);
    EventStorm storm([&] { return static_cast<std::uint32_t>(random()); });
    int most_spots = 0;
    for (int i = 0; i < 100000; ++i) {
      const std::string broken = storm.Step();
      ASSERT_EQ(broken, "") << "seed " << seed << ", event " << storm.Events();
      most_spots = std::max(most_spots, storm.Spots());
    }
    EXPECT_GT(most_spots, 3) << "the storm placed spots, seed " << seed;
  }
}

TEST(X11EventStorm, KeepsTheStateTrueThroughRandomXEventsThroughTheLoop) {
  for (std::uint32_t seed : {7u, 20261225u}) {
    std::mt19937 random(seed);
    const std::function<std::uint32_t()> next = [&] {
      return static_cast<std::uint32_t>(random());
    };
    const std::function<bool()> more = [] { return true; };
    long delivered = 0;
    EXPECT_EQ(RunX11Storm(next, more, 100000, &delivered), "") << "seed " << seed;
    EXPECT_GT(delivered, 50000) << "seed " << seed << ": most X events reached the form";
  }
}

long ResidentKb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  // The second number of statm is in pages: 25 pages of 4096 bytes give 100 KiB.
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

TEST(Soak, PlacingAndClearingSpotsKeepsMemoryLevel) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer holds freed memory back; it checks leaks itself";
#endif
  MainFormHarness program;
  long after_hundred = 0;
  for (int cycle = 0; cycle < 10000; ++cycle) {
    // Three columns at x = 100, 350 and 600 in two rows at y = 100 and 350.
    for (int i = 0; i < 6; ++i) program.Click(100 + i % 3 * 250, 100 + i / 3 * 250);
    ASSERT_EQ(Points->Count(), 6);
    // Clears the registry; without it the next cycle would not count exactly 6.
    program.Press(mbRight, 5, 5);
    // Measured only after some cycles, so that memory taken once while warming up is not counted
    // as growth.
    if (cycle == 100) after_hundred = ResidentKb();
  }
  EXPECT_TRUE(program.desktop.errors.empty());
  EXPECT_LE(ResidentKb(), after_hundred + 256)
      << "KiB resident after the first hundred cycles: " << after_hundred;
}

}  // namespace
