// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ui/canvas.h"
#include "ui/font.h"
#include "ui/image.h"

namespace {

// Small in-memory images are drawn on through a canvas, then read back pixel by pixel and compared
// with what the drawing rules predict. A second check runs beside the pixels: the canvas records
// which areas changed, and TakeChanged hands that record over and empties it. Tests therefore call
// it after their setup drawing, so that the next call reports just the step under test. Later
// tests look at the glyph bits, at images that are resized or moved onto a caller's memory, and at
// how a region merges boxes and splits them into bands.
constexpr TColor kMark = 0x123456;  // stands on untouched pixels

class CanvasTest : public ::testing::Test {
 protected:
  // The image is 20 by 12, small enough that a test can check whole rows as text. It starts out
  // filled with kMark instead of black, so a pixel wrongly drawn black cannot pass for an
  // untouched one.
  CanvasTest() : image(20, 12), canvas(image) {
    canvas.Brush->Color = kMark;
    canvas.FillRect(canvas.ClipRect());
    // Throws away the record of the fill above. Left in, it would make every later Bounds() the
    // full 20 by 12 image.
    canvas.TakeChanged();
  }
  // Pixels of one row as text: '.' untouched, 'x' the given colour, '?' anything else.
  std::string Row(int y, TColor x_colour, int from = 0, int to = 20) {
    // The range is half open: from is included, to is not. The mark is tested first, so a pixel
    // still holding kMark gives '.' whatever colour is asked for, and a '?' exposes a wrong colour
    // that a plain yes-or-no test would hide.
    std::string s;
    for (int x = from; x < to; ++x) {
      const TColor c = canvas.Pixels[x][y];
      s += c == kMark ? '.' : c == x_colour ? 'x' : '?';
    }
    return s;
  }
  // Declared before the canvas because members are constructed in declaration order, and the
  // canvas is constructed from this image.
  TPixelImage image;
  TCanvas canvas;
};

TEST_F(CanvasTest, PixelsKeepTheColourWrittenAndIgnoreTheOutside) {
  // Red is the lowest byte of a TColor, here 0x0C, while the stored pixel has it in the third byte
  // below an opaque 0xFF. The first check reads back through the canvas and the second looks at
  // the memory itself, so a matching mistake in both conversions would still show.
  canvas.Pixels[3][4] = 0x0A0B0C;
  EXPECT_EQ(static_cast<TColor>(canvas.Pixels[3][4]), 0x0A0B0Cu);
  EXPECT_EQ(image.Row(4)[3], 0xFF0C0B0Au) << "the image holds red in its third byte, opaque";
  // The first four points lie one step beyond each side of the 20 by 12 image. The last would
  // break an offset computed from the coordinates before they are checked.
  for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {20, 0}, {0, 12}, {INT_MIN, INT_MAX}}) {
    canvas.Pixels[x][y] = clWhite;
    EXPECT_EQ(static_cast<TColor>(canvas.Pixels[x][y]), clBlack) << "outside reads black";
  }
  // The one write inside the image is all that is reported: writes outside do not widen the box.
  // Right and bottom are exclusive, so the pixel at 3,4 becomes {3, 4, 4, 5}.
  EXPECT_EQ(canvas.TakeChanged().Bounds(), (TRect{3, 4, 4, 5}));
  canvas.Pixels[0][0] = clWindowText;
  EXPECT_EQ(static_cast<TColor>(canvas.Pixels[0][0]), clBlack) << "scheme colours resolve";
}

TEST_F(CanvasTest, FillRectLeavesOutItsRightAndBottomEdges) {
  canvas.Brush->Color = clWhite;
  // Columns 2 to 4 and rows 1 to 2 are filled. The rows above and below are read too, to show that
  // nothing spills over.
  canvas.FillRect({2, 1, 5, 3});
  EXPECT_EQ(Row(0, clWhite, 0, 6), "......");
  EXPECT_EQ(Row(1, clWhite, 0, 6), "..xxx.");
  EXPECT_EQ(Row(2, clWhite, 0, 6), "..xxx.");
  EXPECT_EQ(Row(3, clWhite, 0, 6), "......");
  EXPECT_EQ(canvas.TakeChanged().Bounds(), (TRect{2, 1, 5, 3}));
  // Right minus left is 2^32 - 1 here, which does not fit an int, so a width must not be taken
  // before clipping.
  canvas.FillRect({INT_MIN, INT_MIN, INT_MAX, INT_MAX});
  EXPECT_EQ(canvas.TakeChanged().Bounds(), canvas.ClipRect()) << "clipped to the image";
  canvas.FillRect({5, 5, 5, 9});
  canvas.FillRect({7, 5, 3, 9});
  EXPECT_TRUE(canvas.TakeChanged().IsEmpty()) << "empty and inverted rectangles fill nothing";
}

TEST_F(CanvasTest, LinesStopBeforeTheirEndPoint) {
  canvas.Pen->Color = clBlack;
  // The line covers rows 2 to 5 and leaves row 6 alone.
  canvas.MoveTo(10, 2);
  canvas.LineTo(10, 6);
  for (int y = 0; y < 8; ++y)
    EXPECT_EQ(Row(y, clBlack, 10, 11), y >= 2 && y < 6 ? "x" : ".") << "row " << y;
  // The pen rests on the end point although that pixel was not drawn. The next LineTo starts there
  // and draws it, so joined lines touch each corner once.
  EXPECT_EQ(canvas.PenPos(), (TPoint{10, 6}));
  canvas.MoveTo(1, 9);
  canvas.LineTo(7, 9);
  EXPECT_EQ(Row(9, clBlack, 0, 8), ".xxxxxx.");
  // Four steps across and two down: the offsets (4i + 3) / 8 for i = 0 to 3 are 0, 0, 1, 1. That
  // gives two pixels on row 0 and two on row 1; row 2 would hold just the end point, which is left
  // out.
  canvas.MoveTo(0, 0);
  canvas.LineTo(4, 2);
  EXPECT_EQ(Row(0, clBlack, 0, 5), "xx...");
  EXPECT_EQ(Row(1, clBlack, 0, 5), "..xx.");
  EXPECT_EQ(Row(2, clBlack, 0, 5), ".....");
}

TEST_F(CanvasTest, LinesFromFarOutsideDrawOnlyTheirVisiblePart) {
  canvas.Pen->Color = clBlack;
  // The length, 2^32 - 1, overflows an int, and all but 20 of its pixels are outside the image.
  canvas.MoveTo(INT_MIN, 5);
  canvas.LineTo(INT_MAX, 5);
  EXPECT_EQ(Row(5, clBlack), std::string(20, 'x'));
  // The same in the other direction and on the other axis, from bottom to top.
  canvas.MoveTo(3, INT_MAX);
  canvas.LineTo(3, INT_MIN);
  for (int y = 0; y < 12; ++y) EXPECT_EQ(Row(y, clBlack, 3, 4), "x");
  canvas.MoveTo(INT_MIN, INT_MIN);
  canvas.LineTo(INT_MAX, INT_MAX);  // passes the image's corner diagonally
  EXPECT_EQ(static_cast<TColor>(canvas.Pixels[0][0]), clBlack);
}

// Each step i of a line lies at offset floor((2 i minor + major - 1) / (2 major)) across its
// major axis. Lines that start outside the image pick up that offset at their first visible
// step; steep, shallow, backward and axis-aligned ones each follow it to the pixel, and the
// box said to have changed is the box of what they drew.
TEST_F(CanvasTest, LinesFollowTheRoundingRuleFromWhereverTheyEnterTheImage) {
  struct Case {
    const char* name;
    int x0, y0, x1, y1;
  };
  // The cases differ in which axis is longer, in direction and in where the line enters. Two are
  // limits: "a column off the image" must draw nothing, and "one pixel" draws just its start
  // point, 4,4.
  for (const auto& c : {Case{"shallow", 0, 1, 19, 8},
                        {"shallow, from far left", -1000, -300, 40, 9},
                        {"steep, from above", 14, -37, 2, 11},
                        {"steep upward, from below", 3, 500, 17, -2},
                        {"backward, from the right", 95, 11, -4, 2},
                        {"diagonal", -5, -5, 30, 30},
                        {"a third of a step", -7, 0, 29, 12},
                        {"along a row, from outside", 30, 4, -30, 4},
                        {"down a column, from outside", 6, -9, 6, 5},
                        {"a column off the image", 25, 0, 25, 11},
                        {"one pixel", 4, 4, 5, 4}}) {
    // Each case starts from a fresh image and an empty change record. Otherwise pixels and boxes
    // of the line before would count for this one.
    canvas.Brush->Color = kMark;
    canvas.FillRect(canvas.ClipRect());
    canvas.TakeChanged();
    canvas.Pen->Color = clBlack;
    canvas.MoveTo(c.x0, c.y0);
    canvas.LineTo(c.x1, c.y1);
    const long long dx = c.x1 - c.x0, dy = c.y1 - c.y0;
    // A tie goes to x, so an exact diagonal counts as x-major.
    const bool x_major = std::llabs(dx) >= std::llabs(dy);
    // Both lengths are absolute values. Direction is put back further down, so a line and its
    // mirror image round in the same way relative to their start.
    const long long major = x_major ? std::llabs(dx) : std::llabs(dy);
    const long long minor = x_major ? std::llabs(dy) : std::llabs(dx);
    std::vector<std::string> want(12, std::string(20, '.'));
    TRect box;
    // Stopping below major leaves the end point out.
    for (long long i = 0; i < major; ++i) {
      // An offset of exactly half a pixel stays on the lower side: with major 4 and minor 2, step
      // 1 gives 7 / 8 = 0. In "a third of a step" major is 36 and minor 12; the line reaches
      // column 0 at step 7, where (168 + 35) / 72 = 2, so its first visible pixel is 0,2.
      const long long offset = (2 * i * minor + major - 1) / (2 * major);
      const long long along = i * ((x_major ? dx : dy) < 0 ? -1 : 1);
      const long long across = offset * ((x_major ? dy : dx) < 0 ? -1 : 1);
      const long long px = c.x0 + (x_major ? along : across);
      const long long py = c.y0 + (x_major ? across : along);
      // The expected line is walked from its true start and pixels off the image are skipped. A
      // shortcut that starts at the edge must arrive at the same pixels.
      if (px < 0 || py < 0 || px >= 20 || py >= 12) continue;
      want[static_cast<std::size_t>(py)][static_cast<std::size_t>(px)] = 'x';
      // Grows the box by one pixel, with exclusive right and bottom edges. For a line wholly
      // outside it stays a default TRect, which the reported bounds must equal as well.
      box = Union(box, {static_cast<int>(px), static_cast<int>(py), static_cast<int>(px) + 1,
                        static_cast<int>(py) + 1});
    }
    for (int y = 0; y < 12; ++y)
      EXPECT_EQ(Row(y, clBlack), want[static_cast<std::size_t>(y)]) << c.name << ", row " << y;
    EXPECT_EQ(canvas.TakeChanged().Bounds(), box) << c.name;
    // The pen goes to the end point asked for, even when that lies off the image.
    EXPECT_EQ(canvas.PenPos(), (TPoint{c.x1, c.y1})) << c.name;
  }
}

// Text cut by the image's left or right edge at every column of a cell keeps, pixel for
// pixel, what the uncut text has there.
TEST(TCanvas, TextCutAtAnyColumnOfACellKeepsItsPixels) {
  const std::string text = "8#0";
  // Wide enough for the whole text: three cells of 7 columns from x 10 end at 31, so the reference
  // is not cut itself.
  TPixelImage whole_image(40, 16);
  TCanvas whole(whole_image);
  whole.Brush->Color = RGB(0, 0, 128);
  whole.Font->Color = clWhite;
  whole.TextOut(10, 0, text);
  // The cut moves one column at a time through all three cells, so it falls on cell borders as
  // well as at each column inside a glyph.
  for (int cut = 0; cut < 3 * builtin_font::Advance; ++cut) {
    for (const bool at_left : {true, false}) {
      // The text at x from 10 on, in an image that starts or ends inside it.
      const int left = at_left ? 10 + cut : 0;
      // At cut 3 on the left the image begins at column 13 of the reference: it is 27 wide and the
      // text starts at x -3. At cut 3 on the right it is 13 wide and shows three columns of the
      // first cell. A right cut of 0 leaves the text entirely outside.
      TPixelImage image(at_left ? 40 - left : 10 + cut, 16);
      TCanvas canvas(image);
      canvas.Brush->Color = RGB(0, 0, 128);
      canvas.Font->Color = clWhite;
      canvas.TextOut(10 - left, 0, text);
      // Column x here is column x + left of the reference. Columns before 10 precede the text, and
      // since nothing filled them they must still hold the black of a new image.
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < image.Width(); ++x)
          ASSERT_EQ(image.Row(y)[x], x + left < 10 ? BlackPixel : whole_image.Row(y)[x + left])
              << (at_left ? "cut at the left, " : "cut at the right, ") << cut << ": " << x << ","
              << y;
    }
  }
}

TEST_F(CanvasTest, TextIsOpaqueInCellsOfOneAdvance) {
  canvas.Brush->Color = clWhite;
  canvas.Font->Color = clRed;
  // Rows 12 and 13 of the cells fall below the 12-row image, so the text is clipped at both top
  // and bottom.
  canvas.TextOut(1, -2, "1 ");
  // Two cells of 7 columns from x 1 over rows -2 .. 13, cut at the image's top.
  EXPECT_EQ(canvas.TakeChanged().Bounds(), (TRect{1, 0, 15, 12}));
  // The pen moves past the last cell, 1 + 2 * 7 = 15, and keeps the text's own top of -2: clipping
  // does not affect it.
  EXPECT_EQ(canvas.PenPos(), (TPoint{15, -2}));
  int ink = 0;
  for (int y = 0; y < 12; ++y)
    for (int x = 1; x < 15; ++x) {
      const TColor c = canvas.Pixels[x][y];
      // A pixel still holding kMark fails here. That is what makes the text opaque: its background
      // is painted together with its ink.
      ASSERT_TRUE(c == clWhite || c == clRed) << x << "," << y;
      if (c == clRed) {
        ++ink;
        // The second cell starts at column 1 + 7 = 8, so ink from there on would belong to the
        // space.
        EXPECT_LT(x, 8) << "a space is an empty cell";
      }
    }
  EXPECT_GT(ink, 8);
  // The row read spans columns 0 to 15, so its first and last characters are the pixels next to
  // the text on either side. Neither may be painted.
  EXPECT_EQ(Row(5, clWhite, 0, 16).front(), '.');
  EXPECT_EQ(Row(5, clWhite, 0, 16).back(), '.');
}

TEST(BuiltinFont, DigitsAreDistinctAndKeepABlankColumnOnEachSide) {
  for (char a : std::string("0123456789-")) {
    int ink = 0;
    for (int y = 0; y < builtin_font::CellHeight; ++y) {
      const auto row = builtin_font::GlyphRow(a, y);
      // The mask tests bits 0 and 6, the two ends of a seven-bit row. Cells are set without extra
      // spacing, so ink in both end columns would let neighbouring digits touch.
      EXPECT_EQ(row & 0b1000001, 0) << a << " row " << y;
      ink += __builtin_popcount(row);
    }
    // Guards against an empty or nearly empty glyph, which the mask test above would accept.
    EXPECT_GT(ink, 4) << a;
    for (char b : std::string("0123456789-")) {
      if (a == b) continue;
      // One differing row is enough to tell two glyphs apart, so the comparison is gathered over
      // the full cell height.
      bool differ = false;
      for (int y = 0; y < builtin_font::CellHeight; ++y)
        differ |= builtin_font::GlyphRow(a, y) != builtin_font::GlyphRow(b, y);
      EXPECT_TRUE(differ) << a << " and " << b;
    }
  }
}

TEST_F(CanvasTest, GreyShapesLightTheirRunsInTheChannelsLeftOn) {
  // Greys are stored row by row, three to a row: 9, 1, 128 and then 7, 255, 0.
  const std::uint8_t greys[] = {9, 1, 128, 7, 255, 0};
  // One run per row, as first column and the column after the last. The first row skips its column
  // 0, so the grey 9 must never appear.
  const std::pair<int, int> runs[] = {{1, 3}, {0, 3}};
  const TGreyShape shape{3, 2, greys, runs};
  // The colour acts as a channel switch: red is off, so grey 128 becomes RGB(0, 128, 128).
  canvas.DrawGreyShape(2, 3, shape, RGB(0, 255, 255));
  EXPECT_EQ(static_cast<TColor>(canvas.Pixels[2][3]), kMark) << "left of the first run";
  EXPECT_EQ(static_cast<TColor>(canvas.Pixels[3][3]), RGB(0, 1, 1));
  EXPECT_EQ(static_cast<TColor>(canvas.Pixels[4][3]), RGB(0, 128, 128));
  EXPECT_EQ(static_cast<TColor>(canvas.Pixels[2][4]), RGB(0, 7, 7));
  EXPECT_EQ(static_cast<TColor>(canvas.Pixels[3][4]), RGB(0, 255, 255));
  EXPECT_EQ(static_cast<TColor>(canvas.Pixels[4][4]), clBlack) << "black inside a run is drawn";
  EXPECT_EQ(canvas.TakeChanged().Bounds(), (TRect{2, 3, 5, 5}));
  // Two columns fall off the left and one row off the bottom. What remains is column 2 of the
  // first row, grey 128, at 0,11.
  canvas.DrawGreyShape(-2, 11, shape, clWhite);
  EXPECT_EQ(canvas.TakeChanged().Bounds(), (TRect{0, 11, 1, 12}))
      << "clipped at the left and bottom";
  EXPECT_EQ(static_cast<TColor>(canvas.Pixels[0][11]), RGB(128, 128, 128));
  // The first two places miss narrowly: row 12 is the first below the image, and two rows from -2
  // end just above it. At INT_MAX, adding the width of 3 would overflow an int.
  for (auto [x, y] : {std::pair{19, 12}, {18, -2}, {INT_MAX, 0}, {INT_MIN, INT_MIN}})
    canvas.DrawGreyShape(x, y, shape, clWhite);
  EXPECT_TRUE(canvas.TakeChanged().IsEmpty()) << "shapes off the image draw nothing";
}

TEST(TCanvas, BlackingOutTheWholeImageCostsWhatWasDrawn) {
  TPixelImage image(1000, 800);
  TCanvas canvas(image);
  canvas.Pixels[3][4] = clRed;
  canvas.Brush->Color = clWhite;
  canvas.FillRect({500, 500, 600, 560});
  // Hands over the changes, yet the canvas must still remember where it has drawn, because the
  // black fill below relies on that to find what is not black.
  canvas.TakeChanged();
  canvas.Brush->Color = clBlack;
  canvas.FillRect(canvas.ClipRect());
  const TChanges changed = canvas.TakeChanged();
  // Adding up the areas also shows that the two spots were kept as separate boxes. One box around
  // both would be 597 by 556, or 331,932 pixels, against the 6,001 expected.
  long long area = 0;
  for (int i = 0; i < changed.Blacked.Count(); ++i)
    area += 1LL * changed.Blacked[i].Width() * changed.Blacked[i].Height();
  EXPECT_EQ(area, 1 + 100 * 60) << "only what was drawn is filled and shown";
  EXPECT_TRUE(changed.Drawn.IsEmpty()) << "blacked, not drawn";
  EXPECT_EQ(static_cast<TColor>(canvas.Pixels[3][4]), clBlack);
  EXPECT_EQ(static_cast<TColor>(canvas.Pixels[550][530]), clBlack);
  canvas.FillRect(canvas.ClipRect());
  EXPECT_TRUE(canvas.TakeChanged().IsEmpty()) << "already black";
  // With the whole image drawn on, the shortcut has nothing to leave out; the far corner shows
  // that the clear reaches the end.
  canvas.Brush->Color = clWhite;
  canvas.FillRect(canvas.ClipRect());
  canvas.Brush->Color = clBlack;
  canvas.FillRect(canvas.ClipRect());
  EXPECT_EQ(static_cast<TColor>(canvas.Pixels[999][799]), clBlack)
      << "all of it, once all was drawn";
}

// Fills larger than the caches are written around them, in 16-byte stores from the first
// aligned pixel: whatever column a rectangle starts and ends at, it gets exactly its pixels.
TEST(TCanvas, AFillLargerThanTheCachesCoversExactlyItsRectangle) {
  constexpr int kSide = 3000;  // 36 MB a fill of it all
  TPixelImage image(kSide, kSide);
  TCanvas canvas(image);
  struct Case {
    const char* name;
    TRect rect;
  };
  // Four pixels fill 16 bytes. The left edges leave remainders 0, 1, 2 and 3 when divided by four,
  // and the right edges 3000, 2997, 2998 and 2999 leave 0, 1, 2 and 3, so each possible partial
  // group occurs at both ends.
  for (const auto& [name, rect] : {Case{"aligned at both ends", {0, 0, kSide, kSide}},
                                   {"one in, three short", {1, 2, kSide - 3, kSide - 1}},
                                   {"two in, two short", {2, 0, kSide - 2, kSide}},
                                   {"three in, one short", {3, 1, kSide - 1, kSide}}}) {
    // Repaints everything in a colour other than the fill's, so a store reaching past the
    // rectangle shows up as a wrong pixel.
    canvas.Brush->Color = kMark;
    canvas.FillRect(canvas.ClipRect());
    canvas.Brush->Color = clWhite;
    canvas.FillRect(rect);
    // Mismatches are counted and checked once: an expectation for each of nine million pixels
    // would be slow and could flood the output.
    long long wrong = 0;
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        const bool inside = x >= rect.Left && x < rect.Right && y >= rect.Top && y < rect.Bottom;
        wrong += image.Row(y)[x] != PixelFromColor(inside ? clWhite : kMark);
      }
    EXPECT_EQ(wrong, 0) << name;
  }
  // The last case left white and kMark on the image, so every pixel has to change in this clear.
  canvas.Brush->Color = clBlack;
  canvas.FillRect(canvas.ClipRect());
  long long black = 0;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) black += image.Row(y)[x] == BlackPixel;
  EXPECT_EQ(black, 1LL * kSide * kSide) << "a clear of it all, too";
  // Small boxes starting and ending at every column of a 16-byte group: on a picture this
  // large even a small black-out goes around the caches, and must leave none of them.
  canvas.Brush->Color = clWhite;
  for (int k = 0; k < 8; ++k) canvas.FillRect({k * 37 + k % 4, 5 + k, k * 37 + 9 + k, 9 + 2 * k});
  // The far corner lies away from the small boxes, so the clear has to deal with separate areas at
  // both ends of the picture.
  canvas.Pixels[kSide - 1][kSide - 1] = clWhite;
  canvas.Brush->Color = clBlack;
  canvas.FillRect(canvas.ClipRect());
  // Counts the whole picture instead of just the boxes, so a pixel missed at a box's edge cannot
  // go unnoticed.
  black = 0;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) black += image.Row(y)[x] == BlackPixel;
  EXPECT_EQ(black, 1LL * kSide * kSide) << "a small black-out on a large picture";
}

// A window that shows black itself needs to know which boxes were blacked and which drawn
// after: what is drawn again over a black-out (the panel) is put, the rest shown black.
TEST(TCanvas, ABlackOutIsHandedOverApartFromWhatIsDrawnAfterIt) {
  TPixelImage image(100, 80);
  TCanvas canvas(image);
  canvas.Brush->Color = clWhite;
  canvas.FillRect({10, 10, 20, 20});
  canvas.FillRect({60, 40, 70, 50});
  // Takes the two white boxes out of the record, so that what is drawn after the black-out is
  // reported on its own.
  canvas.TakeChanged();
  canvas.Brush->Color = clBlack;
  canvas.FillRect(canvas.ClipRect());
  canvas.Brush->Color = clWhite;
  canvas.FillRect({0, 0, 5, 5});
  const TChanges changes = canvas.TakeChanged();
  // An assertion that stops the test, because the next lines index both boxes.
  ASSERT_EQ(changes.Blacked.Count(), 2);
  EXPECT_EQ(changes.Blacked[0], (TRect{10, 10, 20, 20}));
  EXPECT_EQ(changes.Blacked[1], (TRect{60, 40, 70, 50}));
  EXPECT_EQ(changes.Drawn.Bounds(), (TRect{0, 0, 5, 5}));
  EXPECT_EQ(static_cast<TColor>(canvas.Pixels[15][15]), clBlack) << "black in the picture";
  // The bounds of the whole record span both parts: from the corner of the new white box to the
  // far edge of the second blacked one.
  EXPECT_EQ(changes.Bounds(), (TRect{0, 0, 70, 50}));
  EXPECT_TRUE(canvas.TakeChanged().IsEmpty()) << "handed over once";
  canvas.Brush->Color = clBlack;
  // This time only the 5 by 5 box is not black, so it alone is blacked.
  canvas.FillRect(canvas.ClipRect());
  // Marks what is drawn as changed again. The fill above left nothing drawn, and the pending
  // black-out must survive the call.
  canvas.MarkDrawnChanged();
  EXPECT_EQ(canvas.TakeChanged().Blacked.Bounds(), (TRect{0, 0, 5, 5}))
      << "a repaint after a black-out still hands the black-out over";
}

TEST(PixelImage, ResizingKeepsWhatFitsAndBlacksTheRest) {
  TPixelImage image(3, 2);
  TCanvas canvas(image);
  canvas.Brush->Color = clWhite;
  canvas.FillRect(canvas.ClipRect());
  // One column wider and one row shorter, so a single call both adds and cuts. The canvas made
  // before it goes on drawing on the resized image.
  image.Resize(4, 1);
  EXPECT_EQ(image.Width(), 4);
  EXPECT_EQ(image.Height(), 1);
  EXPECT_EQ(static_cast<TColor>(canvas.Pixels[2][0]), clWhite);
  EXPECT_EQ(static_cast<TColor>(canvas.Pixels[3][0]), clBlack);
  image.Resize(0, 0);
  // A negative width is taken as no width.
  image.Resize(-4, 2);
  EXPECT_EQ(image.Width(), 0);
  canvas.FillRect({0, 0, 5, 5});  // nothing to draw on, and no harm
  EXPECT_TRUE(canvas.ClipRect().IsEmpty());
}

TEST(PixelImage, LentMemoryTakesTheContent) {
  TPixelImage image(2, 2);
  TCanvas canvas(image);
  canvas.Pixels[1][1] = clRed;
  // The pitch is counted in pixels: row y starts at y * 5, and columns 3 and 4 of each row are
  // padding that must keep 0xABCDEF.
  std::vector<TPixel> window(3 * 5, 0xABCDEF);  // 3 by 3, with a pitch of 5
  // The red pixel drawn beforehand at 1,1 must turn up at index 1 * 5 + 1, so the content is
  // copied row by row with the new pitch.
  image.Lend(window.data(), 3, 3, 5);
  EXPECT_EQ(window[1 * 5 + 1], PixelFromColor(clRed));
  EXPECT_EQ(window[2 * 5 + 2], BlackPixel) << "new area black";
  EXPECT_EQ(window[3], 0xABCDEFu) << "beyond the width is not touched";
  canvas.Pixels[2][2] = clWhite;
  EXPECT_EQ(window[2 * 5 + 2], PixelFromColor(clWhite)) << "drawn on the lent memory";
  // Ends the loan while the vector still exists. The vector is declared last and so is destroyed
  // before the image.
  image.Lend(nullptr, 0, 0, 0);
  EXPECT_EQ(image.Width(), 0) << "given back, it has no picture";
  EXPECT_EQ(window[2 * 5 + 2], PixelFromColor(clWhite)) << "and leaves the memory as it was";
}

}  // namespace

namespace {

// Merging weighs areas. Neighbours of 100 pixels each have a union of 200, which costs nothing
// extra. The far spot and panel hold 768 and 40,401 pixels, but their union would hold 659,499.
// Overlapping boxes merge even though 225 is more than 100 + 100, so no pixel is in two boxes.
TEST(TRegion, KeepsFarApartChangesApartAndMergesTheRest) {
  struct Case {
    const char* why;
    std::vector<TRect> added;
    std::vector<TRect> boxes;
  } cases[] = {
      {"nothing", {}, {}},
      {"empty rectangles add nothing", {{5, 5, 5, 9}, {}}, {}},
      {"a spot far from the panel",
       {{0, 2, 48, 18}, {900, 400, 1101, 601}},
       {{0, 2, 48, 18}, {900, 400, 1101, 601}}},
      {"overlapping boxes merge", {{0, 0, 10, 10}, {5, 5, 15, 15}}, {{0, 0, 15, 15}}},
      {"neighbours merge where the union costs no more",
       {{0, 0, 10, 10}, {10, 0, 20, 10}},
       {{0, 0, 20, 10}}},
  };
  for (const auto& c : cases) {
    TRegion region;
    for (const TRect& r : c.added) region.Add(r);
    std::vector<TRect> boxes;
    for (int i = 0; i < region.Count(); ++i) boxes.push_back(region[i]);
    EXPECT_EQ(boxes, c.boxes) << c.why;
  }
  // One box more than it keeps joins the one that grows least.
  TRegion region;
  std::vector<TRect> boxes;
  // One-pixel boxes 100 columns apart fill the region to its limit without any pair being worth
  // merging.
  for (int i = 0; i < TRegion::MaxBoxes; ++i) boxes.push_back({100 * i, 0, 100 * i + 1, 1});
  for (const TRect& r : boxes) region.Add(r);
  const int last = 100 * (TRegion::MaxBoxes - 1);
  // Ten columns left of the last box. Joining that one makes it 11 wide, while joining the one
  // before would make that 91 wide, so the last must take it.
  region.Add({last - 10, 0, last - 9, 1});
  boxes.back() = {last - 10, 0, last + 1, 1};
  // Checked first, because the loop below uses the region's count to index the expected boxes.
  ASSERT_EQ(region.Count(), TRegion::MaxBoxes);
  for (int i = 0; i < region.Count(); ++i) EXPECT_EQ(region[i], boxes[static_cast<std::size_t>(i)]);
}

TEST(TRegion, BandsCoverTheBoxesInWholeRowsJoiningRunsThatLieClose) {
  struct Case {
    const char* why;
    std::vector<TRect> added;
    // The widest gap in a row that is still closed. With 4, a gap of 3 columns is bridged and a
    // gap of 5 is not.
    int join_gap;
    std::vector<TRect> bands;
  } cases[] = {
      {"nothing", {}, 4, {}},
      {"a row of spots a small gap apart is one band",
       {{0, 0, 10, 10}, {13, 0, 23, 10}, {26, 0, 36, 10}},
       4,
       {{0, 0, 36, 10}}},
      {"a gap wider than the join stays open",
       {{0, 0, 10, 10}, {15, 0, 25, 10}},
       4,
       {{0, 0, 10, 10}, {15, 0, 25, 10}}},
      {"boxes at different heights: joined only in the rows they share",
       {{0, 0, 10, 10}, {12, 5, 22, 15}},
       4,
       {{0, 0, 10, 5}, {0, 5, 22, 10}, {12, 10, 22, 15}}},
      {"bands whose joined runs are the same are one",
       {{0, 0, 10, 10}, {12, 0, 20, 5}, {13, 5, 20, 10}},
       4,
       {{0, 0, 20, 10}}},
      {"rows between boxes are left out",
       {{0, 0, 10, 3}, {0, 6, 10, 9}},
       4,
       {{0, 0, 10, 3}, {0, 6, 10, 9}}},
      {"a box inside another's rows",
       {{0, 0, 30, 30}, {40, 10, 45, 20}},
       100,
       {{0, 0, 30, 10}, {0, 10, 45, 20}, {0, 20, 30, 30}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    TRegion region;
    for (const TRect& r : c.added) region.Add(r);
    // Bands come from top to bottom, and from left to right within the same rows. For {0, 0, 10,
    // 10} and {12, 5, 22, 15}, rows 0 to 4 hold the first box alone, rows 5 to 9 join both across
    // the gap of 2, and rows 10 to 14 hold the second.
    const std::vector<TRect> bands = region.Bands(c.join_gap);
    EXPECT_EQ(bands, c.bands);
    // Each pixel of a box once, and others only between two pixels of boxes in their row.
    for (int y = -1; y < 32; ++y)
      for (int x = -1; x < 50; ++x) {
        // Besides the exact list, each pixel is checked against the rule itself, with a margin of
        // at least one pixel around the boxes. A wrong expected list would therefore fail too.
        int covers = 0;
        for (const TRect& b : bands)
          covers += x >= b.Left && x < b.Right && y >= b.Top && y < b.Bottom;
        // The last two flags tell whether the row has a box close enough on each side of this
        // pixel. With boxes ending at 10 and starting at 13 and a join of 4, x = 11 lies 1 past
        // the first and 2 before the second, so it may be covered.
        bool in_box = false, box_left = false, box_right = false;
        for (const TRect& r : c.added) {
          const bool row = y >= r.Top && y < r.Bottom;
          in_box |= row && x >= r.Left && x < r.Right;
          box_left |= row && r.Left <= x && x - r.Right < c.join_gap;
          box_right |= row && r.Right > x && r.Left - x <= c.join_gap;
        }
        // Bands must not overlap, or a pixel would be handled twice.
        ASSERT_LE(covers, 1) << x << "," << y;
        if (in_box) {
          ASSERT_EQ(covers, 1) << x << "," << y;
        } else if (covers == 1) {
          ASSERT_TRUE(box_left && box_right) << x << "," << y;
        }
      }
  }
}

}  // namespace
