#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <random>

#include "app/Unit1.h"
#include "storm/event_storm.h"
#include "ui/desktop.h"

namespace {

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

long ResidentKb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

TEST(Soak, PlacingAndClearingSpotsKeepsMemoryLevel) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer holds freed memory back; it checks leaks itself";
#endif
  TForm1 form;
  Form1 = &form;
  form.OnCreate(&form);
  form.Event({.kind = TWindowEvent::Resize, .x = 800, .y = 600});
  struct : TDesktop {
    TPoint CursorPos() override { return pointer; }
    TPoint pointer;
  } desktop;
  TDesktop* previous = SetDesktop(&desktop);
  long after_hundred = 0;
  for (int cycle = 0; cycle < 10000; ++cycle) {
    for (int i = 0; i < 6; ++i) {
      const int x = 100 + i % 3 * 250, y = 100 + i / 3 * 250;
      form.Event({.kind = TWindowEvent::MouseDown, .button = mbLeft, .x = x, .y = y});
      desktop.pointer = {x, y};
      form.Event({.kind = TWindowEvent::MouseUp, .button = mbLeft, .x = x, .y = y});
    }
    ASSERT_EQ(Points->Count(), 6);
    form.Event({.kind = TWindowEvent::MouseDown, .button = mbRight, .x = 5, .y = 5});
    if (cycle == 100) after_hundred = ResidentKb();
  }
  EXPECT_LE(ResidentKb(), after_hundred + 256)
      << "KiB resident after the first hundred cycles: " << after_hundred;
  Form1 = nullptr;
  SetDesktop(previous);
}

}  // namespace
