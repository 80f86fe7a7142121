// SPDX-License-Identifier: MIT
// The built-in face's characters, and the error box as a form, drawn without a window.
#include <gtest/gtest.h>

#include <string>

#include "ui/font.h"
#include "ui/message_box.h"
#include "ui/virtual_keys.h"

namespace {

// Tests the built-in face through the bits of its glyph rows, and the message box by feeding it
// window events and reading back its lines, size, closed state and canvas pixels. A glyph row is a
// bit mask, so the ink of a character is the sum of set bits over its rows. Tests that read pixels
// or click first send a resize to the box's own client size, then a paint, and only then look at
// the canvas or press the button.
int InkOf(char c) {
  int ink = 0;
  for (int y = 0; y < builtin_font::CellHeight; ++y)
    ink += __builtin_popcount(builtin_font::GlyphRow(c, y));
  return ink;
}

TEST(BuiltinFont, DrawsEveryPrintableCharacterAndABoxForAnyOtherByte) {
  for (int c = 0x21; c <= 0x7E; ++c) EXPECT_GT(InkOf(static_cast<char>(c)), 0) << char(c);
  EXPECT_EQ(InkOf(' '), 0);
  // Byte 1 has no glyph, so its ink is the reference for the box. Only the amount of ink is
  // compared below, not its shape.
  const int box = InkOf('\x01');
  EXPECT_GT(box, 0);
  // Where char is signed, the last two are negative, so this also covers lookups with negative
  // values. The unary plus prints the byte as a number.
  for (char other : {'\0', '\n', '\x7F', '\x80', '\xFF'}) EXPECT_EQ(InkOf(other), box) << +other;
  for (int c = 0x21; c <= 0x7E; ++c)
    for (int y = 0; y < builtin_font::CellHeight; ++y)
      EXPECT_EQ(builtin_font::GlyphRow(static_cast<char>(c), y) & 0x81, 0)
          << char(c) << ": a blank column each side keeps neighbours apart";
  // Letters that look alike in a small face still differ (but O and 0, one shape in five
  // columns, as in many terminal faces).
  for (auto [a, b] : {std::pair{'l', '1'}, {'I', 'l'}, {'S', '5'}, {'B', '8'}, {'Z', '2'}}) {
    // One differing row is enough to tell a pair apart.
    bool differ = false;
    for (int y = 0; y < builtin_font::CellHeight; ++y)
      differ |= builtin_font::GlyphRow(a, y) != builtin_font::GlyphRow(b, y);
    EXPECT_TRUE(differ) << a << " and " << b;
  }
}

TEST(MessageBox, WrapsLongLinesAtASpaceAndKeepsItsOwnLines) {
  // 60 + 1 + 60 characters exceed the 72 a line holds, so the break falls at the space, which is
  // dropped from both lines.
  const std::string long_line(60, 'x');
  TMessageBox box("spots", long_line + " " + long_line + "\nsecond");
  EXPECT_EQ(box.Lines(), (std::vector<std::string>{long_line, long_line, "second"}));
  // With no space to break at, the text is cut at the limit: 100 characters give 72 and 28.
  TMessageBox unbroken("spots", std::string(100, 'y'));
  EXPECT_EQ(unbroken.Lines(),
            (std::vector<std::string>{std::string(72, 'y'), std::string(28, 'y')}));
  EXPECT_EQ(box.Properties.Caption, "spots");
  EXPECT_EQ(box.Properties.BorderStyle, bsSingle);
}

class MessageBoxClosing : public ::testing::Test {
 protected:
  void SetUp() override {
    box.Event({.kind = TWindowEvent::Resize,
               .x = box.Properties.ClientWidth,
               .y = box.Properties.ClientHeight});
    box.Event({.kind = TWindowEvent::Paint});
  }
  void Press(int x, int y) {
    // The left button counts as held in the shift state of a press; the release leaves it out.
    box.Event({.kind = TWindowEvent::MouseDown, .button = mbLeft, .shift = ssLeft, .x = x, .y = y});
  }
  void Release(int x, int y) {
    box.Event({.kind = TWindowEvent::MouseUp, .button = mbLeft, .x = x, .y = y});
  }
  TMessageBox box{"spots", "cannot draw on the window"};
};

TEST_F(MessageBoxClosing, ByOkEnterSpaceAndEscapeOnly) {
  // The casts give the list a single element type, which the loop needs to deduce it.
  for (std::uint16_t key : {std::uint16_t{'1'}, std::uint16_t{VK_F4}, std::uint16_t{'A'}}) {
    box.Event({.kind = TWindowEvent::KeyDown, .key = key});
    EXPECT_FALSE(box.Closed()) << key;
  }
  for (std::uint16_t key : {VK_RETURN, VK_SPACE, VK_ESCAPE}) {
    // A new box for each key, since one already closed would hide a key that does nothing.
    TMessageBox other("spots", "text");
    other.Event({.kind = TWindowEvent::KeyDown, .key = key});
    EXPECT_TRUE(other.Closed()) << key;
  }
}

TEST_F(MessageBoxClosing, ByAClickOnOkNotBesideIt) {
  const TRect ok = box.OkButton();
  // Pressed 5 pixels left of the button but released inside it: the release alone must not count
  // as a click.
  Press(ok.Left - 5, ok.Top + 5);
  Release(ok.Left + 5, ok.Top + 5);
  EXPECT_FALSE(box.Closed()) << "pressed beside OK";
  Press(ok.Left + 5, ok.Top + 5);
  // Released one pixel from the press, so a click needs both ends inside the button, not on the
  // same pixel.
  Release(ok.Left + 6, ok.Top + 5);
  EXPECT_TRUE(box.Closed());
}

TEST_F(MessageBoxClosing, ByTheWindowsClose) {
  box.Event({.kind = TWindowEvent::Close});
  EXPECT_TRUE(box.Closed());
}

TEST_F(MessageBoxClosing, DrawsTheSignTheTextAndTheButton) {
  TCanvas& c = *box.Canvas;
  // Pixels are indexed by x, then y. TColor holds red in its low byte, so 0x0000C0 is red at 192.
  EXPECT_EQ(c.Pixels[32][20], TColor{0x0000C0}) << "the red of the sign";
  EXPECT_EQ(c.Pixels[32][32], clWhite) << "its white cross";
  int text_ink = 0;
  // The message has 25 characters at 7 pixels each, so x runs from 64 to 238.
  for (int x = 64; x < 64 + 7 * 25; ++x)
    for (int y = 16; y < 32; ++y) text_ink += c.Pixels[x][y] == clBlack;
  EXPECT_GT(text_ink, 100) << "the message";
  const TRect ok = box.OkButton();
  // Right and Bottom lie just outside the rectangle, so its last pixel is one less in both
  // directions.
  EXPECT_EQ(c.Pixels[ok.Right - 1][ok.Bottom - 1], clBlack) << "the button's shadow";
  EXPECT_EQ(c.Pixels[ok.Left][ok.Top], clWhite) << "its light edge";
}

// Laid out for a room, it fits it whole: narrower lines where the room is narrow, and the
// lines beyond its height left out, the last shown saying so.
struct FitCase {
  const char* why;
  int scale, room_width, room_height;
};

TEST(MessageBox, FitsItsRoomWhole) {
  // At 120 characters the text exceeds one line of 72, so it wraps even in a roomy window.
  const std::string text =
      "cannot draw on the window: no memory for a picture of 32767 by "
      "32767 pixels, which is more than this machine has to give";
  const FitCase cases[] = {
      {"ARoomyScreenKeepsTheLines", 1, 1920, 1080}, {"AScreenOf320By240", 1, 320, 240},
      {"AScreenOf200By100", 1, 200, 100},           {"TwiceTheScaleOnTheSameScreen", 2, 640, 480},
      {"ThriceTheScaleOnAWideOne", 3, 3840, 2160},
  };
  for (const FitCase& c : cases) {
    TMessageBox box("spots", text);
    box.Fit(c.scale, c.room_width, c.room_height);
    // The smallest box may exceed its room: in 200 by 100 at scale 1 the height may reach 103,
    // while 640 by 480 at scale 2 leaves the room as the bound.
    EXPECT_LE(box.Properties.ClientWidth, std::max(c.room_width, 200 * c.scale)) << c.why;
    EXPECT_LE(box.Properties.ClientHeight, std::max(c.room_height, 103 * c.scale))
        << c.why << ": no box is less than 200 by 103";
    EXPECT_EQ(box.Properties.ClientWidth % c.scale, 0) << c.why;
    EXPECT_EQ(box.Scale(), c.scale);
    const TRect ok = box.OkButton();
    EXPECT_EQ(ok.Width(), 75 * c.scale) << c.why << ": the button at the box's scale";
    EXPECT_LE(ok.Bottom, box.Properties.ClientHeight) << c.why;
  }
  TMessageBox roomy("spots", text);
  roomy.Fit(1, 1920, 1080);
  TMessageBox unfitted("spots", text);
  EXPECT_EQ(roomy.Lines(), unfitted.Lines()) << "room enough: as laid out at first";
  TMessageBox low("spots", text);
  low.Fit(1, 200, 100);
  // Stops the test on any other count, as back() on an empty list is undefined.
  ASSERT_EQ(low.Lines().size(), 1u) << "one line fits";
  EXPECT_TRUE(low.Lines().back().ends_with("...")) << "and says that more was cut";
}

// At scale 2 every pixel of its face is two by two of the screen's: the same face, twice
// the size, as legible as other dialogs on that screen.
TEST(MessageBox, DrawsItsFaceAtItsScale) {
  TMessageBox one("spots", "cannot draw on the window");
  TMessageBox two("spots", "cannot draw on the window");
  // Both boxes get the same room, so the scale is the only difference between them.
  one.Fit(1, 0, 0);
  two.Fit(2, 0, 0);
  for (TMessageBox* box : {&one, &two}) {
    box->Event({.kind = TWindowEvent::Resize,
                .x = box->Properties.ClientWidth,
                .y = box->Properties.ClientHeight});
    box->Event({.kind = TWindowEvent::Paint});
  }
  // The sizes must match before the loop below, which halves coordinates to find the matching
  // pixel: (5, 3) at scale 2 is compared with (2, 1) at scale 1.
  ASSERT_EQ(two.Properties.ClientWidth, 2 * one.Properties.ClientWidth);
  ASSERT_EQ(two.Properties.ClientHeight, 2 * one.Properties.ClientHeight);
  // Differences are counted, so a mismatch gives one failure and not one per pixel.
  int differ = 0;
  for (int y = 0; y < two.Properties.ClientHeight; ++y)
    for (int x = 0; x < two.Properties.ClientWidth; ++x)
      differ += two.Canvas->Pixels[x][y] != one.Canvas->Pixels[x / 2][y / 2];
  EXPECT_EQ(differ, 0);
  // Its OK at scale 2 takes a click there.
  const TRect ok = two.OkButton();
  // The button is 150 wide at scale 2, so this point is 147 from its left edge, beyond the 75 it
  // would span unscaled. The click works only if the hit area is scaled too.
  two.Event({.kind = TWindowEvent::MouseDown,
             .button = mbLeft,
             .shift = ssLeft,
             .x = ok.Right - 3,
             .y = ok.Bottom - 3});
  two.Event(
      {.kind = TWindowEvent::MouseUp, .button = mbLeft, .x = ok.Right - 3, .y = ok.Bottom - 3});
  EXPECT_TRUE(two.Closed());
}

}  // namespace
