#include "field/distance.h"

#include <climits>
#include <cmath>
#include <cstdint>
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
  std::uint64_t d = FloorSqrt(s);
  // sqrt(s) lies above d + 1/2 exactly when s > d² + d; it is never exactly halfway.
  if (s > d * d + d) ++d;
  return d > INT_MAX ? INT_MAX : static_cast<int>(d);
}

bool RoundedDistanceBelow(long long dx, long long dy, int d) {
  if (d <= 0) return false;
  dx = std::llabs(dx);
  dy = std::llabs(dy);
  if (dx >= d || dy >= d) return false;
  // The rounded distance is below d exactly when dx² + dy² <= d² - d.
  const long long dd = d;
  return dx * dx + dy * dy <= dd * dd - dd;
}
