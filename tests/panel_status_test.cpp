// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <set>

#include "panel/status_panel.h"
#include "ui/font.h"
#include "ui/sysutils.h"

namespace {

// Draws the status panel into an image in memory and reads the pixels back. The fixture first
// fills its image with a ground colour that the panel never uses, so a pixel still in that colour
// was not drawn on. Most checks compare the set of colours in a rectangle or single pixels at its
// edges, while the count is compared with the same text drawn separately. The last test needs no
// image: it asks which channel key a point stands for.
constexpr int kTextBottom = PanelRect.Top + builtin_font::CellHeight;  // below every text cell

// The digit i + 1's character cell.
constexpr TRect DigitCell(int i) {
  // Cells repeat every PanelCellWidth pixels. The right and bottom edges are exclusive, as the
  // loops in ColoursIn expect.
  const int left = PanelRect.Left + PanelCellWidth * i + PanelDigitInset;
  return {left, PanelRect.Top, left + builtin_font::Advance, kTextBottom};
}

class StatusPanelTest : public ::testing::Test {
 protected:
  StatusPanelTest() : image(80, 24), canvas(image) {
    canvas.Brush->Color = kGround;
    canvas.FillRect(canvas.ClipRect());
  }
  // The colours found in a rectangle, as a set.
  std::set<TColor> ColoursIn(const TRect& r) {
    // Compared whole, a set fails a test both for a missing colour and for a single stray pixel.
    std::set<TColor> found;
    for (int x = r.Left; x < r.Right; ++x)
      for (int y = r.Top; y < r.Bottom; ++y) found.insert(canvas.Pixels[x][y]);
    return found;
  }
  TColor At(int x, int y) { return canvas.Pixels[x][y]; }
  // Differs from the white, black, red and silver that the tests look for.
  static constexpr TColor kGround = 0x204060;
  // Must stay declared before the canvas, which is constructed from it: members are built in the
  // order of their declaration.
  TPixelImage image;
  TCanvas canvas;
};

TEST_F(StatusPanelTest, FreshStartShowsBlackDigitsOnWhiteAndASilverZero) {
  const bool none_off[3] = {false, false, false};
  DrawStatusPanel(canvas, 0, none_off);
  for (int i = 0; i < 3; ++i) {
    // Each digit's cell: white with black ink, no other colour.
    EXPECT_EQ(ColoursIn(DigitCell(i)), (std::set<TColor>{clWhite, clBlack})) << "cell " << i;
  }
  for (int y = PanelRect.Top; y < PanelRect.Bottom; ++y) {
    EXPECT_EQ(At(10, y), clBlack) << "separator, row " << y;
    EXPECT_EQ(At(20, y), clBlack) << "separator, row " << y;
    EXPECT_EQ(At(0, y), clWhite) << "panel, row " << y;
    EXPECT_EQ(At(29, y), clWhite) << "panel, row " << y;
  }
  EXPECT_EQ(At(10, 16), kGround) << "the line ends before 16";
  EXPECT_EQ(At(0, 16), kGround) << "panel rows end at 15";
  // The text cells reach lower than the panel's own rows: those end at 15, while the white behind
  // a digit goes on through row 17.
  EXPECT_EQ(At(2, 17), clWhite) << "a digit's cell reaches 17";
  EXPECT_EQ(At(2, 18), kGround);
  EXPECT_EQ(At(30, 5), kGround) << "between panel and count";
  EXPECT_EQ(ColoursIn({0, 0, 80, 2}), (std::set<TColor>{kGround})) << "rows above the panel";
  // One digit is 7 pixels wide, so a count of one digit fills columns 34 to 40 and the ground
  // begins again at 41.
  EXPECT_EQ(ColoursIn({34, 2, 41, 18}), (std::set<TColor>{clBlack, clSilver})) << "the count";
  EXPECT_EQ(ColoursIn({41, 2, 80, 18}), (std::set<TColor>{kGround}));
}

TEST_F(StatusPanelTest, SwitchedOffChannelsShowRed) {
  const bool red_blue_off[3] = {true, false, true};
  DrawStatusPanel(canvas, 3, red_blue_off);
  EXPECT_EQ(ColoursIn(DigitCell(0)), (std::set<TColor>{clWhite, clRed}));
  EXPECT_EQ(ColoursIn(DigitCell(1)), (std::set<TColor>{clWhite, clBlack}));
  EXPECT_EQ(ColoursIn(DigitCell(2)), (std::set<TColor>{clWhite, clRed}));
}

TEST_F(StatusPanelTest, ShowsTheCountAsItsDecimalText) {
  const bool none_off[3] = {false, false, false};
  // The largest int has ten digits, 70 pixels from column 34, and would run past the fixture's 80
  // columns. Both images are therefore made 100 wider.
  for (int count : {0, 1, 7, 12, 99, 1000, 2147483647}) {
    // The count drawn alone, as the panel must show it.
    TPixelImage expected_image(image.Width() + 100, image.Height());
    TCanvas expected(expected_image);
    // The same colours as the panel uses for its count, so that the background of the text is
    // compared as well as its ink.
    expected.Brush->Color = clBlack;
    expected.Font->Color = clSilver;
    const AnsiString text = IntToStr(count);
    expected.TextOut(PanelCountAt.X, PanelCountAt.Y, text);

    TPixelImage wide(image.Width() + 100, image.Height());
    TCanvas panel(wide);
    DrawStatusPanel(panel, count, none_off);
    // The first column after the text. These images get no ground fill, so the check there expects
    // black.
    const int right = PanelCountAt.X + expected.TextWidth(text);
    for (int y = PanelCountAt.Y; y < kTextBottom; ++y)
      for (int x = PanelCountAt.X; x < right; ++x)
        ASSERT_EQ(static_cast<TColor>(panel.Pixels[x][y]),
                  static_cast<TColor>(expected.Pixels[x][y]))
            << "count " << count << " at " << x << "," << y;
    EXPECT_EQ(static_cast<TColor>(panel.Pixels[right][PanelCountAt.Y]), clBlack)
        << "nothing beyond " << text;
  }
}

TEST_F(StatusPanelTest, TheCountGrowsToTheRightAndEachDigitLooksItsOwn) {
  const bool none_off[3] = {false, false, false};
  DrawStatusPanel(canvas, 7, none_off);
  EXPECT_EQ(ColoursIn({41, 2, 48, 18}), (std::set<TColor>{kGround}));
  DrawStatusPanel(canvas, 12, none_off);
  EXPECT_EQ(ColoursIn({34, 2, 48, 18}), (std::set<TColor>{clBlack, clSilver}));
  // The "1" of 12 looks like the panel's "1", in silver instead of black.
  const TRect one = DigitCell(0);
  // Comparing two truths per pixel ties the shapes together: silver must appear in the count
  // exactly where black appears in the panel's digit.
  for (int y = one.Top; y < one.Bottom; ++y)
    for (int x = 0; x < builtin_font::Advance; ++x)
      EXPECT_EQ(At(PanelCountAt.X + x, y) == clSilver, At(one.Left + x, y) == clBlack)
          << x << "," << y;
  // Drawn over the 12 with no fill between: the 0 covers columns 34 to 40, and the 2 stays in 41
  // to 47.
  DrawStatusPanel(canvas, 0, none_off);
  EXPECT_EQ(ColoursIn({41, 2, 48, 18}), (std::set<TColor>{clBlack, clSilver}))
      << "a shorter count leaves the old digits: only a clear blacks them out";
}

TEST_F(StatusPanelTest, LeavesTheCanvasWithBlackBrushAndPenAndASilverFont) {
  const bool none_off[3] = {false, true, false};
  // A size other than the expected 10, so that the last check fails if drawing merely keeps the
  // font it was given.
  canvas.Font->SetSize(30);
  DrawStatusPanel(canvas, 0, none_off);
  EXPECT_EQ(canvas.Brush->Color, clBlack);
  EXPECT_EQ(canvas.Pen->Color, clBlack);
  EXPECT_EQ(canvas.Font->Color, clSilver);
  EXPECT_EQ(canvas.Font->Size(), 10);
}

// A hit needs a column from 0 to 29 and a row from 2 to 16; anything else gives 0. The cases sit
// on both sides of these limits, and on both sides of the first separator, whose column 10 already
// counts as the second cell.
TEST(ChannelCellKeyAt, ReachesOneRowBelowTheDrawnPanel) {
  struct Case {
    const char* why;
    int x, y;
    std::uint16_t key;
  } cases[] = {
      {"first cell", 5, 5, '1'},           {"second cell starts at 10", 10, 5, '2'},
      {"first cell ends at 9", 9, 5, '1'}, {"third cell", 29, 2, '3'},
      {"row 16 still hits", 5, 16, '1'},   {"row 17 misses", 5, 17, 0},
      {"row 1 misses", 5, 1, 0},           {"right of the panel", 30, 5, 0},
      {"left of the window", -1, 5, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ChannelCellKeyAt(c.x, c.y), c.key) << c.why;
}

}  // namespace
