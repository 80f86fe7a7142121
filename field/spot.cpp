#include "field/spot.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "field/distance.h"

namespace {

// Spots up to this radius are drawn from a precomputed square of levels, so that a spot
// costs about as much as filling its square; larger ones are computed pixel by pixel.
constexpr int kStampRadius = 511;

// The levels of the whole (2r + 1)² square of a spot, row after row, for the last radius
// asked for (always SpotRadius in the program).
const std::vector<std::uint8_t>& Stamp(int r) {
  static int radius = -1;
  static std::vector<std::uint8_t> levels;
  if (radius != r) {
    const int side = 2 * r + 1;
    levels.assign(static_cast<std::size_t>(side) * static_cast<std::size_t>(side), 0);
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x)
        levels[static_cast<std::size_t>(y) * side + x] =
            static_cast<std::uint8_t>(SpotLevel(PointDistance(x, y, r, r), r));
    radius = r;
  }
  return levels;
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
  // The part of the spot's square that lies on the canvas, found in 64 bits so that a
  // centre or radius at the ends of int cannot overflow.
  const TRect clip = canvas.ClipRect();
  const long long left = std::max<long long>(static_cast<long long>(cx) - r, clip.Left);
  const long long top = std::max<long long>(static_cast<long long>(cy) - r, clip.Top);
  const long long right = std::min<long long>(static_cast<long long>(cx) + r + 1, clip.Right);
  const long long bottom = std::min<long long>(static_cast<long long>(cy) + r + 1, clip.Bottom);
  if (left >= right || top >= bottom) return;
  const int x0 = static_cast<int>(left), y0 = static_cast<int>(top);
  const int width = static_cast<int>(right - left), height = static_cast<int>(bottom - top);

  if (r <= kStampRadius) {
    const std::ptrdiff_t side = 2 * r + 1;
    const std::uint8_t* origin = Stamp(r).data() + (top - (static_cast<long long>(cy) - r)) * side +
                                 (left - (static_cast<long long>(cx) - r));
    canvas.DrawLevels(x0, y0, width, height, origin, side, channels);
    return;
  }
  std::vector<std::uint8_t> row(static_cast<std::size_t>(width));
  for (int y = y0; y < y0 + height; ++y) {
    for (int i = 0; i < width; ++i)
      row[static_cast<std::size_t>(i)] =
          static_cast<std::uint8_t>(SpotLevel(PointDistance(x0 + i, y, cx, cy), r));
    canvas.DrawLevels(x0, y, width, 1, row.data(), width, channels);
  }
}
