// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "field/distance.h"
#include "field/spot.h"

namespace {

// Checks how a spot is drawn: its brightness by distance, its colour from the channel switches,
// and the pixels PaintSpot writes. The fixture fills a 400 by 300 image with kMark, so untouched
// pixels can be told from written ones, and ExpectSpot compares the whole image with a separate
// floating-point calculation. TakeChanged gives the area written since it was last called, which
// shows how far the drawing reached.
constexpr TColor kMark = 0x123456;  // stands on pixels a spot must not write

TEST(SpotLevel, FallsRingByRingRoundingHalvesToEven) {
  // The level is 255 less d * 255 / radius, rounded. At 10 of 100, 25.5 goes to the even 26 and
  // leaves 229; at 30, 76.5 goes to the even 76 and leaves 179.
  const std::pair<int, int> rows[] = {{0, 255}, {1, 252}, {10, 229}, {30, 179}, {50, 127},
                                      {70, 77}, {90, 25}, {99, 3},   {100, 0},  {101, 0}};
  for (const auto& [d, v] : rows) EXPECT_EQ(SpotLevel(d, SpotRadius), v) << "d " << d;
  // Even the last ring is lit at this radius, so a spot has no gap inside its rim.
  for (int d = 0; d < SpotRadius; ++d) EXPECT_GT(SpotLevel(d, SpotRadius), 0) << "d " << d;
  EXPECT_EQ(SpotLevel(0, 1), 255);
  EXPECT_EQ(SpotLevel(0, 0), 0) << "a radius of 0 has no inside";
  EXPECT_EQ(SpotLevel(0, -3), 0);
  EXPECT_EQ(SpotLevel(2, 4), 127) << "127.5 goes to the even 128";
  EXPECT_EQ(SpotLevel(INT_MAX - 1, INT_MAX), 0) << "255 * d must not overflow";
  // 1000 * 255 / 1021 is 249.76, rounded to 250, which leaves 5.
  EXPECT_EQ(SpotLevel(1000, 1021), 5);
}

class SpotTest : public ::testing::Test {
 protected:
  SpotTest() : image(400, 300), canvas(image) {
    canvas.Brush->Color = kMark;
    canvas.FillRect(canvas.ClipRect());
    // Drops the fill from the changed area, so that a test reads its spots alone.
    canvas.TakeChanged();
  }
  // What a spot must leave at (x, y): computed here with floating point, as a check on the
  // integer arithmetic of the drawing.
  static TColor Expected(int x, int y, int cx, int cy, int r, TColor channels) {
    const double dist = std::hypot(double(x) - cx, double(y) - cy);
    const int d = static_cast<int>(std::nearbyint(dist));
    if (d >= r) return kMark;
    const int v = 255 - static_cast<int>(std::nearbyint(d * 255.0 / r));
    // A level of 0 is left unwritten, not painted black. It occurs inside the rim at large radii:
    // at 599 of 600, 254.6 rounds to 255 and leaves 0.
    if (v == 0) return kMark;
    return RGB(channels & 0xFF ? v : 0, channels & 0xFF00 ? v : 0, channels & 0xFF0000 ? v : 0);
  }
  void ExpectSpot(int cx, int cy, int r, TColor channels) {
    // ASSERT_EQ leaves this method at the first wrong pixel, so one bad spot does not report
    // thousands.
    for (int x = 0; x < image.Width(); ++x)
      for (int y = 0; y < image.Height(); ++y)
        ASSERT_EQ(static_cast<TColor>(canvas.Pixels[x][y]), Expected(x, y, cx, cy, r, channels))
            << "pixel " << x << "," << y << " of a spot at " << cx << "," << cy << " r " << r;
  }
  TPixelImage image;
  TCanvas canvas;
};

TEST_F(SpotTest, WritesEveryPixelOfTheDiscAndNothingElse) {
  PaintSpot(canvas, 200, 150, SpotRadius, clWhite);
  ExpectSpot(200, 150, SpotRadius, clWhite);
  EXPECT_EQ(static_cast<TColor>(canvas.Pixels[200][150]), clWhite) << "255 at the centre";
  EXPECT_EQ(static_cast<TColor>(canvas.Pixels[300][150]), kMark) << "the rim, d = 100";
  EXPECT_EQ(static_cast<TColor>(canvas.Pixels[299][150]), RGB(3, 3, 3)) << "d = 99";
  // Lit pixels reach 99 from the centre: 200 - 99 is 101, and 200 + 99 is 299, with the right edge
  // one beyond.
  EXPECT_EQ(canvas.TakeChanged().Bounds(), (TRect{101, 51, 300, 250})) << "what was written";
}

TEST_F(SpotTest, TakesOutTheChannelsThatAreOff) {
  const bool red_off[3] = {true, false, false};
  const bool red_green_off[3] = {true, true, false};
  const bool none_off[3] = {false, false, false};
  EXPECT_EQ(SpotChannels(none_off), clWhite);
  EXPECT_EQ(SpotChannels(red_off), RGB(0, 255, 255)) << "cyan";
  EXPECT_EQ(SpotChannels(red_green_off), RGB(0, 0, 255)) << "blue";
  PaintSpot(canvas, 200, 150, SpotRadius, SpotChannels(red_off));
  ExpectSpot(200, 150, SpotRadius, SpotChannels(red_off));
}

TEST_F(SpotTest, NearAnEdgeWritesOnlyWhatFallsInside) {
  // The last two centres lie outside the image but within 100 of it, so part of the disc still
  // shows.
  for (auto [cx, cy] : {std::pair{5, 5}, {395, 290}, {-60, 100}, {200, 380}}) {
    canvas.Brush->Color = kMark;
    // Filled afresh, as the spot before would otherwise count as stray pixels.
    canvas.FillRect(canvas.ClipRect());
    PaintSpot(canvas, cx, cy, SpotRadius, clWhite);
    ExpectSpot(cx, cy, SpotRadius, clWhite);
  }
}

TEST_F(SpotTest, SmallAndEmptyRadii) {
  // At radius 1 the neighbours are already on the rim, so the centre alone is lit.
  PaintSpot(canvas, 10, 10, 1, clWhite);
  ExpectSpot(10, 10, 1, clWhite);
  EXPECT_EQ(canvas.TakeChanged().Bounds(), (TRect{10, 10, 11, 11}));
  for (int r : {0, -1, INT_MIN}) PaintSpot(canvas, 10, 10, r, clWhite);
  ExpectSpot(10, 10, 1, clWhite);
}

TEST_F(SpotTest, LargeRadiiAreDrawnToo) {
  // Beyond the precomputed radii; the rim's levels reach 0 there and stay unwritten.
  PaintSpot(canvas, 100, 100, 600, clWhite);
  ExpectSpot(100, 100, 600, clWhite);
}

TEST_F(SpotTest, CentresAndRadiiAtTheEndsOfIntAreClipped) {
  PaintSpot(canvas, INT_MIN, INT_MIN, SpotRadius, clWhite);
  PaintSpot(canvas, INT_MAX, INT_MAX, SpotRadius, clWhite);
  EXPECT_TRUE(canvas.TakeChanged().IsEmpty());
  TPixelImage small(8, 8);
  TCanvas tiny(small);
  PaintSpot(tiny, INT_MIN, 0, INT_MAX, clWhite);  // no pixel is close enough to be lit
  PaintSpot(tiny, INT_MAX, INT_MAX, INT_MAX, clWhite);
  EXPECT_EQ(static_cast<TColor>(tiny.Pixels[0][0]), clBlack);
  // Across 8 pixels, d * 255 / INT_MAX rounds to 0, so the level stays at 255.
  PaintSpot(tiny, 4, 4, INT_MAX, clWhite);
  EXPECT_EQ(static_cast<TColor>(tiny.Pixels[0][0]), clWhite) << "all near the centre";
}

TEST_F(SpotTest, SpotsKeptApartNeverShareAPixel) {
  // Two centres at the smallest distance the spacing rule admits.
  PaintSpot(canvas, 100, 100, SpotRadius, RGB(255, 0, 0));
  // 120 and 160 away make exactly 200. Both spots reach 99 from their centres, so no pixel is
  // within reach of the two.
  PaintSpot(canvas, 220, 260, SpotRadius, RGB(0, 0, 255));
  for (int x = 0; x < 400; ++x)
    for (int y = 0; y < 300; ++y) {
      const TColor c = canvas.Pixels[x][y];
      if (c == kMark) continue;
      const bool first = PointDistance(x, y, 100, 100) < SpotRadius;
      EXPECT_EQ(c, first ? Expected(x, y, 100, 100, 100, RGB(255, 0, 0))
                         : Expected(x, y, 220, 260, 100, RGB(0, 0, 255)));
    }
}

}  // namespace
