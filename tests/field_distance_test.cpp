// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <random>

#include "field/distance.h"
#include "field/registry.h"

namespace {

// The distance the long way: squares by power, root as e^(0.5 ln s), rounded half to even.
int ReferenceDistance(int x1, int y1, int x2, int y2) {
  // Widened before the subtraction, so the difference is not taken in int.
  const long double dx = static_cast<long double>(x1) - x2, dy = static_cast<long double>(y1) - y2;
  const long double s = std::pow(dx, 2.0L) + std::pow(dy, 2.0L);
  // Equal points give s = 0, whose logarithm is not finite, so their root is set to 0 directly.
  const long double root = s == 0 ? 0 : std::exp(0.5L * std::log(s));
  // A tie cannot really arise between whole points: the square of n + 0.5 is n * n + n + 0.25,
  // which is never whole.
  return static_cast<int>(std::nearbyint(static_cast<double>(root)));
}

struct DistanceCase {
  const char* why;
  int x1, y1, x2, y2;
  int expected;
};

// The step from 199 to 200 lies at 199.5 squared, 39800.25: offsets 199 and 14 give 39797 and stay
// at 199, while 199 and 15 give 39826 and reach 200. At the far end, INT_MIN to 0 is one more than
// INT_MAX and has to be held there.
TEST(PointDistance, RoundsToTheNearestWholePixel) {
  const DistanceCase cases[] = {
      {"same point", 5, 5, 5, 5, 0},
      {"199.49 rounds down", 0, 0, 199, 14, 199},
      {"199.56 rounds up", 0, 0, 199, 15, 200},
      {"exactly 200", 0, 0, 120, 160, 200},
      {"order of the points does not matter", 120, 160, 0, 0, 200},
      {"negative coordinates", -100, -100, 100, -100, 200},
      {"just below a half: sqrt(2) = 1.414", 0, 0, 1, 1, 1},
      {"sqrt(5) = 2.236 rounds down", 0, 0, 1, 2, 2},
      {"sqrt(8) = 2.828 rounds up", 0, 0, 2, 2, 3},
      {"across the whole int range saturates", INT_MIN, 0, INT_MAX, 0, INT_MAX},
      {"a diagonal beyond INT_MAX saturates", INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MAX},
      {"exactly INT_MAX", 0, 0, INT_MAX, 0, INT_MAX},
      {"INT_MIN to 0", INT_MIN, 0, 0, 0, INT_MAX},
      {"INT_MIN + 1 to 0 is exactly INT_MAX", INT_MIN + 1, 0, 0, 0, INT_MAX},
      {"a large exact triangle", 0, 0, 300000000, 400000000, 500000000},
  };
  for (const auto& c : cases) EXPECT_EQ(PointDistance(c.x1, c.y1, c.x2, c.y2), c.expected) << c.why;
}

TEST(PointDistance, AgreesWithTheFloatingPointStepsOnScreenSizedPoints) {
  // The fixed seed gives the same pairs at each run, so a failure can be reproduced.
  std::mt19937 random(20261222);
  std::uniform_int_distribution<int> coordinate(-8000, 8000);
  for (int i = 0; i < 200000; ++i) {
    const int x1 = coordinate(random), y1 = coordinate(random);
    const int x2 = coordinate(random), y2 = coordinate(random);
    ASSERT_EQ(PointDistance(x1, y1, x2, y2), ReferenceDistance(x1, y1, x2, y2))
        << x1 << "," << y1 << " to " << x2 << "," << y2;
  }
  // Every offset of a spot's square, where the rounding edges are densest.
  for (int dx = -250; dx <= 250; ++dx)
    for (int dy = -250; dy <= 250; ++dy)
      ASSERT_EQ(PointDistance(0, 0, dx, dy), ReferenceDistance(0, 0, dx, dy)) << dx << "," << dy;
}

TEST(IsFarFromAll, AgreesWithThePointDistanceAroundASpot) {
  // With a single spot registered, being far from all of them is the same as being at least d from
  // that one, so PointDistance can serve as the check.
  TSpotRegistry one;
  one.Add(0, 0);
  for (int d : {1, 2, 99, 100, 199, 200, 201}) {
    // The offsets go beyond 201, the largest d, on all four sides.
    for (int dx = -260; dx <= 260; dx += 1)
      for (int dy = -260; dy <= 260; dy += 3)
        ASSERT_EQ(IsFarFromAll(one, dx, dy, d), PointDistance(0, 0, dx, dy) >= d)
            << "d " << d << " offset " << dx << "," << dy;
  }
}

}  // namespace
