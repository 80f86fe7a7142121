// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "main_form_harness.h"
#include "panel/status_panel.h"
#include "ui/font.h"
#include "ui/virtual_keys.h"

namespace {

// Drives the main form with presses, releases, keys, moves and sizes from the harness, then checks
// what its handlers left behind. The results are read from shared state: the spots in Points, the
// switches in ChannelOff, the centre in CenterX and CenterY, the canvas's pixels, and the bells
// and errors the desktop noted. A press decides between a channel cell and the field, and the
// release gives the spot its place. As that state outlives an event, the tests that loop over
// cases call OnCreate before each one.
class MainFormTest : public ::testing::Test, public MainFormHarness {
 protected:
  // The colour of the ink of the panel's digit i + 1.
  bool DigitIs(int i, TColor ink) {
    // Digit i starts i cell widths into the panel, plus the inset.
    const int left = PanelRect.Left + PanelCellWidth * i + PanelDigitInset;
    // The first pixel that is not the panel's white is taken for the ink and decides the answer; a
    // cell with none gives false whatever the colour asked for.
    for (int x = left; x < left + builtin_font::Advance; ++x)
      for (int y = PanelRect.Top; y < PanelRect.Top + builtin_font::CellHeight; ++y)
        if (Pixel(x, y) != clWhite) return Pixel(x, y) == ink;
    return false;
  }
};

TEST_F(MainFormTest, StartsWithEverythingOnAndNoSpots) {
  EXPECT_TRUE(form.PlaceOnClick);
  EXPECT_EQ(Points->Count(), 0);
  for (bool off : ChannelOff) EXPECT_FALSE(off);
  EXPECT_EQ(Pixel(0, 2), clWhite) << "the panel is drawn on the first paint";
}

TEST_F(MainFormTest, AClickInTheFieldPlacesASpotWhereTheButtonIsReleased) {
  Click(400, 300, {420, 310});
  EXPECT_EQ(Points->Count(), 1);
  EXPECT_EQ(Points->Strings[0], "420,310");
  EXPECT_EQ(CenterX, 420);
  EXPECT_EQ(CenterY, 310);
  EXPECT_EQ(Pixel(420, 310), clWhite);
  // 99 from the centre: 99 * 255 / 100 is 252.45, and 255 - 252 leaves 3. One pixel further, at
  // 100, nothing is lit.
  EXPECT_EQ(Pixel(519, 310), RGB(3, 3, 3));
  EXPECT_EQ(Pixel(520, 310), clBlack);
  EXPECT_EQ(desktop.bells, 0);
}

TEST_F(MainFormTest, ClicksTooCloseBeepAndClicksOnASpotDoNothing) {
  Click(400, 300);
  // 100 from the first spot, where 200 is the least allowed, so it is refused with a bell.
  Click(500, 300);
  EXPECT_EQ(desktop.bells, 1) << "too close";
  EXPECT_EQ(Pixel(500, 300), clBlack) << "nothing drawn: the first spot's rim stays dark";
  Click(400, 300);
  EXPECT_EQ(desktop.bells, 1) << "the same point is already registered";
  EXPECT_EQ(Points->Count(), 1);
  EXPECT_EQ(CenterX, 400) << "the centre follows the pointer even when nothing is placed";
  // Exactly 200 from the first spot is far enough.
  Click(600, 300);
  EXPECT_EQ(Points->Count(), 2);
}

TEST_F(MainFormTest, APressOnAChannelCellSwitchesItAndPlacesNothing) {
  struct Case {
    const char* why;
    int x, y;
    bool red_off;
    int spots;
  } cases[] = {
      {"in the first cell", 5, 5, true, 0},
      {"row 16 still hits the cell", 5, 16, true, 0},
      {"row 17 is the field", 5, 17, false, 1},
      {"right of the cells is the field", 30, 5, false, 1},
  };
  for (const auto& c : cases) {
    // The rows share one form: without a fresh start, the second row's press would switch red back
    // on.
    form.OnCreate(&form);
    Click(c.x, c.y);
    EXPECT_EQ(ChannelOff[0], c.red_off) << c.why;
    EXPECT_EQ(Points->Count(), c.spots) << c.why;
    EXPECT_EQ(DigitIs(0, c.red_off ? clRed : clBlack), true) << c.why;
  }
}

TEST_F(MainFormTest, ASpotReleasedOverThePanelLiesUnderIt) {
  // Pressed in the field and released over the second cell: the press was not on a cell, so the
  // channel stays on and the spot is placed.
  Click(300, 300, {12, 8});
  EXPECT_EQ(Points->Strings[0], "12,8");
  EXPECT_EQ(Pixel(0, 2), clWhite) << "the panel is drawn again on top";
  EXPECT_TRUE(DigitIs(1, clBlack));
  // 12 * 255 / 100 is 30.6, rounded to 31, and 255 - 31 is 224.
  EXPECT_EQ(Pixel(12, 20), RGB(224, 224, 224)) << "12 below the centre, under the panel";
}

TEST_F(MainFormTest, ADoubleClickOnACellSwitchesTwice) {
  Click(15, 5);
  // The double press counts as a press of its own: the click has switched green off, and this
  // switches it on again.
  Press(mbLeft, 15, 5, ssDouble);
  Release(mbLeft, 15, 5);
  EXPECT_FALSE(ChannelOff[1]);
  EXPECT_EQ(Points->Count(), 0);
}

TEST_F(MainFormTest, ADoubleClickInTheFieldPlacesOneSpot) {
  Click(400, 300);
  Press(mbLeft, 400, 300, ssDouble);
  Release(mbLeft, 400, 300);
  EXPECT_EQ(Points->Count(), 1);
  EXPECT_EQ(desktop.bells, 0);
}

TEST_F(MainFormTest, DigitKeysSwitchChannelsForNewSpotsOnly) {
  Click(200, 200);
  // Red and green go off, by the main keys or the keypad and whatever modifiers are held. The 3
  // would then put out the last channel, so it is refused with a bell.
  Key('1');
  Key(VK_NUMPAD2, ssAlt);
  Key('3', ssShift | ssCtrl);
  EXPECT_EQ(desktop.bells, 1) << "the last channel stays on";
  EXPECT_TRUE(DigitIs(0, clRed));
  EXPECT_TRUE(DigitIs(1, clRed));
  EXPECT_TRUE(DigitIs(2, clBlack));
  Click(500, 200);
  EXPECT_EQ(Pixel(500, 200), RGB(0, 0, 255)) << "a blue spot";
  EXPECT_EQ(Pixel(200, 200), clWhite) << "the earlier spot keeps its colour";
  Key(VK_END);  // the keypad's 1 with Num Lock off
  Key('4');
  // Had End been taken for a 1, red would be on again here.
  EXPECT_TRUE(ChannelOff[0]);
}

TEST_F(MainFormTest, ARightPressClearsEverythingButTheChannels) {
  Click(200, 200);
  Key('2');
  Press(mbRight, 700, 500);
  EXPECT_EQ(Points->Count(), 0);
  EXPECT_EQ(Pixel(200, 200), clBlack);
  EXPECT_TRUE(ChannelOff[1]);
  EXPECT_TRUE(DigitIs(1, clRed));
  EXPECT_EQ(Pixel(0, 2), clWhite);
  // 50 from the cleared spot, which would refuse it if still registered. Green is still off, so
  // the new spot is magenta.
  Click(250, 200);
  EXPECT_EQ(Points->Count(), 1) << "the former place is free";
  EXPECT_EQ(Pixel(250, 200), RGB(255, 0, 255));
}

TEST_F(MainFormTest, AMiddlePressDoesNothing) {
  Click(200, 200);
  // Takes away the area the click changed, so that what is read below comes from the middle
  // button.
  form.Canvas->TakeChanged();
  Press(mbMiddle, 200, 200);
  Release(mbMiddle, 200, 200);
  EXPECT_TRUE(form.Canvas->TakeChanged().IsEmpty());
  EXPECT_EQ(Points->Count(), 1);
}

TEST_F(MainFormTest, SpotsSurviveARepaint) {
  Click(200, 200);
  Send({.kind = TWindowEvent::Paint});
  EXPECT_EQ(Pixel(200, 200), clWhite);
  EXPECT_EQ(Pixel(0, 2), clWhite);
  // The window shows black itself: a repaint puts what was drawn, not the whole window.
  const TRect shown = form.Canvas->TakeChanged().Bounds();
  // Lit pixels lie up to 99 from the centre, 101 to 299 on both axes; the right and bottom edges
  // are one beyond.
  const TRect spot{101, 101, 300, 300};
  EXPECT_EQ(Intersect(shown, spot), spot) << "the spot is shown again";
  EXPECT_EQ(Intersect(shown, PanelRect), PanelRect) << "and the panel";
  EXPECT_NE(shown, form.Canvas->ClipRect()) << "but not the black around them";
}

TEST_F(MainFormTest, AClickIsPlacedWhereItsReleaseWasMadeNotWhereThePointerIsNow) {
  Press(mbLeft, 300, 300);
  desktop.pointer = {900, 100};  // the pointer has moved on since
  Release(mbLeft, 310, 320);
  EXPECT_EQ(Points->Strings[0], "310,320");
}

TEST_F(MainFormTest, AfterAnySizesThePictureShowsEverySpotAgain) {
  Click(200, 200);
  Key('1');
  Click(700, 500);  // cyan, outside the smaller size below
  // The second spot lies outside the first three sizes, one of them empty, so it has to be painted
  // anew rather than kept in the pixels.
  for (auto [w, h] : {std::pair{600, 400}, {1, 1}, {0, 0}, {800, 600}}) Resize(w, h);
  EXPECT_EQ(Pixel(700, 500), RGB(0, 255, 255));
  EXPECT_EQ(Pixel(750, 500), RGB(0, 127, 127));
  // Placed before red went off, it comes back white: a repaint uses the colour a spot was placed
  // with, not the present switches.
  EXPECT_EQ(Pixel(200, 200), clWhite);
  EXPECT_EQ(Pixel(450, 350), clBlack);
  EXPECT_TRUE(DigitIs(0, clRed)) << "the panel on top";
}

TEST_F(MainFormTest, ThePointerIsTakenRelativeToTheWindow) {
  Send({.kind = TWindowEvent::Move, .x = 1920, .y = 30});
  // The release is given in screen coordinates; less the window's origin, (1920, 30), it is (300,
  // 250).
  Click(300, 250, {1920 + 300, 30 + 250});
  EXPECT_EQ(Points->Strings[0], "300,250");
  EXPECT_EQ(Pixel(300, 250), clWhite);
}

TEST_F(MainFormTest, AHandlerThatFailsLeavesTheStateAsItWasBeforeTheEvent) {
  struct Case {
    const char* why;
    std::function<void()> event;
  };
  const Case cases[] = {
      {"a click that placed a spot", [&] { Click(600, 300); }},
      {"a click that moved the centre and beeped", [&] { Click(260, 300); }},
      {"a right click that cleared", [&] { Press(mbRight, 5, 500); }},
      {"a key that switched a channel", [&] { Key('2'); }},
      {"a press on a cell", [&] { Press(mbLeft, 25, 5); }},
  };
  for (const auto& c : cases) {
    form.OnCreate(&form);
    Click(200, 300);
    Key('1');
    Press(mbLeft, 1000, 1000);  // arms the next click
    // A copy, since the right click empties Points before its handler fails.
    const std::vector<std::string> keys{Points->Strings[0]};
    // Every handler runs, then fails.
    auto fail_after = [](auto handler) {
      // The real handler finishes its work before the throw, so the checks below show that the
      // work was undone, not that it never began.
      return [handler](auto&&... args) {
        handler(args...);
        throw std::runtime_error("injected");
      };
    };
    // Kept to be put back after the event; otherwise the next round would wrap handlers that
    // already throw.
    const auto click = form.OnClick;
    const auto down = form.OnMouseDown;
    const auto key = form.OnKeyDown;
    form.OnClick = fail_after(click);
    form.OnMouseDown = fail_after(down);
    form.OnKeyDown = fail_after(key);
    desktop.errors.clear();
    c.event();
    form.OnClick = click;
    form.OnMouseDown = down;
    form.OnKeyDown = key;

    // The exception does not leave the event: it ends up among the desktop's errors, and the state
    // is put back.
    EXPECT_FALSE(desktop.errors.empty()) << c.why;
    EXPECT_EQ(Points->Count(), 1) << c.why;
    EXPECT_EQ(Points->Strings[0], keys[0]) << c.why;
    EXPECT_EQ(Points->Centres().size(), 1u) << c.why;
    EXPECT_TRUE(ChannelOff[0] && !ChannelOff[1] && !ChannelOff[2]) << c.why;
    EXPECT_EQ(CenterX, 200) << c.why;
    EXPECT_EQ(CenterY, 300) << c.why;
    EXPECT_TRUE(form.PlaceOnClick) << c.why;
  }
  // 400 from the spot at (200, 300) that the last round left, so it is admitted.
  Click(600, 300);
  EXPECT_EQ(Points->Count(), 2) << "the program goes on";
}

}  // namespace
