#include "field/spot.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "field/distance.h"

namespace {

// Spots up to this radius are drawn from a precomputed square, so that a spot costs about
// as much as filling its square; larger ones are computed row by row.
constexpr int kStampRadius = 510;

TColor Grey(int level) {
  const auto v = static_cast<TColor>(level);
  return v | v << 8 | v << 16;
}

// A spot's (2r + 1)² square as greys, row after row, with each row's lit run: the levels
// fall with the distance from the centre, so the pixels a row lights are consecutive.
struct Stamp {
  int radius = -1;
  std::vector<TColor> greys;
  std::vector<std::pair<int, int>> runs;  // per row: first lit column, one past the last
};

// The stamp of the last radius asked for (always SpotRadius in the program).
const Stamp& StampFor(int r) {
  static Stamp stamp;
  if (stamp.radius == r) return stamp;
  const int side = 2 * r + 1;
  stamp.greys.assign(static_cast<std::size_t>(side) * static_cast<std::size_t>(side), 0);
  stamp.runs.assign(static_cast<std::size_t>(side), {0, 0});
  for (int y = 0; y < side; ++y) {
    auto& [first, last] = stamp.runs[static_cast<std::size_t>(y)];
    first = side;
    for (int x = 0; x < side; ++x) {
      const int level = SpotLevel(PointDistance(x, y, r, r), r);
      stamp.greys[static_cast<std::size_t>(y) * side + x] = Grey(level);
      if (level != 0) {
        first = std::min(first, x);
        last = x + 1;
      }
    }
    if (last == 0) first = 0;
  }
  stamp.radius = r;
  return stamp;
}

}  // namespace

int SpotLevel(int d, int r) {
  if (r <= 0 || d < 0 || d >= r) return 0;
  const long long n = 255LL * d;
  long long q = n / r;
  const long long twice_rest = 2 * (n % r);
  if (twice_rest > r || (twice_rest == r && q % 2 == 1)) ++q;
  return static_cast<int>(255 - q);
}

TColor SpotChannels(const bool (&channel_off)[3]) {
  return RGB(channel_off[0] ? 0 : 255, channel_off[1] ? 0 : 255, channel_off[2] ? 0 : 255);
}

void PaintSpot(TCanvas& canvas, int cx, int cy, int r, TColor channels) {
  if (r <= 0) return;
  // The part of the spot's square on the canvas, found in 64 bits so that a centre or
  // radius at the ends of int cannot overflow. Where any of it is visible, the square's
  // corner lies within r of the canvas and fits an int.
  const TRect clip = canvas.ClipRect();
  const long long left = static_cast<long long>(cx) - r, top = static_cast<long long>(cy) - r;
  const long long visible_left = std::max<long long>(left, clip.Left);
  const long long visible_right =
      std::min<long long>(static_cast<long long>(cx) + r + 1, clip.Right);
  const long long visible_top = std::max<long long>(top, clip.Top);
  const long long visible_bottom =
      std::min<long long>(static_cast<long long>(cy) + r + 1, clip.Bottom);
  if (visible_left >= visible_right || visible_top >= visible_bottom) return;

  if (r <= kStampRadius) {
    const Stamp& stamp = StampFor(r);
    const int side = 2 * r + 1;
    canvas.DrawGreyShape(static_cast<int>(left), static_cast<int>(top),
                         {side, side, stamp.greys.data(), stamp.runs.data()}, channels);
    return;
  }
  // Only the visible part is computed, a row at a time: the canvas bounds the work,
  // whatever r is.
  const int width = static_cast<int>(visible_right - visible_left);
  std::vector<TColor> row(static_cast<std::size_t>(width));
  for (long long y = visible_top; y < visible_bottom; ++y) {
    std::pair<int, int> run{width, 0};
    for (int i = 0; i < width; ++i) {
      const int level = SpotLevel(
          PointDistance(static_cast<int>(visible_left + i), static_cast<int>(y), cx, cy), r);
      row[static_cast<std::size_t>(i)] = Grey(level);
      if (level != 0) run = {std::min(run.first, i), i + 1};
    }
    canvas.DrawGreyShape(static_cast<int>(visible_left), static_cast<int>(y),
                         {width, 1, row.data(), &run}, channels);
  }
}
