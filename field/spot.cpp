// SPDX-License-Identifier: MIT
#include "field/spot.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "field/distance.h"

namespace {

// The levels of `width` columns of row dy from column `from` on (offsets from the spot's
// centre, all within r of it); returns the lit run among them. The levels fall
// with the distance from the centre, so the pixels a row lights are consecutive.
std::pair<int, int> ComputeRow(int r, int dy, int from, int width, std::uint8_t* greys) {
  std::pair<int, int> run{width, 0};
  for (int i = 0; i < width; ++i) {
    const int level = SpotLevel(PointDistance(from + i, dy, 0, 0), r);
    greys[i] = static_cast<std::uint8_t>(level);
    if (level != 0) run = {std::min(run.first, i), i + 1};
  }
  if (run.second == 0) run.first = 0;
  return run;
}

// Radii up to this are kept as whole rows, so that a spot costs about as much as filling
// its square; larger ones are computed where they are visible.
constexpr int kKeptRadius = 510;

// A radius's rows kept whole: 2r + 1 rows of 2r + 1 levels, and each row's lit run.
struct StampView {
  const std::uint8_t* greys;
  const std::pair<int, int>* runs;
};

// Fills the 2r + 1 rows of 2r + 1 levels of a radius kept whole, and each row's lit run. The
// rounded distance is found step by step along each half row: the squared distance s grows
// with the column, and its rounded root d passes to d + 1 where s exceeds d² + d, as the
// root of a whole number is never halfway between two whole numbers.
constexpr void KeepRows(int r, std::uint8_t* greys, std::pair<int, int>* runs) {
  const int side = 2 * r + 1;
  for (int k = 0; k < side; ++k) {
    const long long dy = k - r;
    long long d = dy < 0 ? -dy : dy;  // the root of dy², exactly
    int lit = 0;                      // the columns either side of the centre that are lit
    for (int a = 0; a <= r; ++a) {
      const long long s = static_cast<long long>(a) * a + dy * dy;
      while (s > d * d + d) ++d;
      const auto level = static_cast<std::uint8_t>(SpotLevel(static_cast<int>(d), r));
      greys[static_cast<std::size_t>(k) * side + r + a] = level;
      greys[static_cast<std::size_t>(k) * side + r - a] = level;
      if (level != 0) lit = a + 1;
    }
    runs[k] = lit == 0 ? std::pair{0, 0} : std::pair{r - (lit - 1), r + lit};
  }
}

// The program's one radius, kept by the compiler: the first spot after start costs what
// every other does (computing its rows took longer than drawing a spot ten times over).
struct KeptStamp {
  static constexpr int kSide = 2 * SpotRadius + 1;
  std::array<std::uint8_t, static_cast<std::size_t>(kSide) * kSide> greys{};
  std::array<std::pair<int, int>, kSide> runs{};
};

constexpr KeptStamp MakeKeptStamp() {
  KeptStamp stamp;
  KeepRows(SpotRadius, stamp.greys.data(), stamp.runs.data());
  return stamp;
}

constexpr KeptStamp kKeptStamp = MakeKeptStamp();

// The rows of the last other radius kept, made at its first spot.
struct Stamp {
  int radius = -1;
  std::vector<std::uint8_t> greys;
  std::vector<std::pair<int, int>> runs;
};

StampView StampFor(int r) {
  if (r == SpotRadius) return {kKeptStamp.greys.data(), kKeptStamp.runs.data()};
  static Stamp stamp;
  if (stamp.radius != r) {
    const auto side = static_cast<std::size_t>(2 * r + 1);
    stamp.greys.resize(side * side);
    stamp.runs.resize(side);
    KeepRows(r, stamp.greys.data(), stamp.runs.data());
    stamp.radius = r;
  }
  return {stamp.greys.data(), stamp.runs.data()};
}

}  // namespace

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

  // Over the visible rows, so that the canvas bounds the work whatever r is: kept rows as
  // one block, others computed a row at a time where they are visible.
  const int width = static_cast<int>(visible_right - visible_left);
  const int from = static_cast<int>(visible_left - cx);  // the first column, from the centre
  const bool kept = r <= kKeptRadius;
  const StampView stamp = kept ? StampFor(r) : StampView{nullptr, nullptr};
  std::vector<std::uint8_t> computed(kept ? 0 : static_cast<std::size_t>(width));
  std::pair<int, int> run;
  for (long long y = visible_top; y < visible_bottom;) {
    const int dy = static_cast<int>(y - cy);
    TGreyShape shape;
    long long x = visible_left;
    if (kept) {
      const auto k = static_cast<std::size_t>(dy + r);
      const int side = 2 * r + 1;
      shape = {side, static_cast<int>(visible_bottom - y), stamp.greys + k * side, stamp.runs + k};
      x = left;  // the canvas leaves out the columns that are not visible
    } else {
      run = ComputeRow(r, dy, from, width, computed.data());
      shape = {width, 1, computed.data(), &run};
    }
    canvas.DrawGreyShape(static_cast<int>(x), static_cast<int>(y), shape, channels);
    y += shape.Height;
  }
}
