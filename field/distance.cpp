// SPDX-License-Identifier: MIT
#include "field/distance.h"

#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

constexpr long long kFar = 1LL << 31;  // |dx| or |dy| this large is beyond INT_MAX anyway

// The largest r with r * r <= s.
std::uint64_t FloorSqrt(std::uint64_t s) {
  auto r = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(s)));
  while (r * r > s) --r;
  while ((r + 1) * (r + 1) <= s) ++r;
  return r;
}

}  // namespace

int PointDistance(int x1, int y1, int x2, int y2) {
  const long long dx = std::llabs(static_cast<long long>(x1) - x2);
  const long long dy = std::llabs(static_cast<long long>(y1) - y2);
  if (dx >= kFar || dy >= kFar) return INT_MAX;
  const auto s = static_cast<std::uint64_t>(dx * dx) + static_cast<std::uint64_t>(dy * dy);
  // The root lies between d and d + 1; it rounds up unless s is small enough for d.
  std::uint64_t d = FloorSqrt(s);
  if (s > LargestSquareBelow(d + 1)) ++d;
  return d > INT_MAX ? INT_MAX : static_cast<int>(d);
}
