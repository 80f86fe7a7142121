// SPDX-License-Identifier: MIT
// Wayland's input in the layer's terms: pointer positions in device pixels, buttons, keys
// by their place through real xkb keymaps, and key repeat.
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include "platform/wayland/wayland_input.h"
#include "ui/virtual_keys.h"

namespace {

// Feeds raw Wayland input to the pointer, keyboard and key-repeat helpers and compares the events,
// key codes and due times they give. Fixed makes the protocol's fixed-point coordinates, 256 to a
// point, dropping any finer fraction: 100.49 becomes 25725. The helpers keep state between calls,
// so the order of steps within a test matters: the pointer remembers its presses, the keyboard its
// keymap and modifiers, the repeat its held key. Times are passed in as milliseconds, so no test
// waits.
constexpr std::int32_t Fixed(double points) {
  return static_cast<std::int32_t>(points * 256);
}

TEST(WaylandPointer, SurfaceCoordinatesAreDevicePixelsRoundedNotTruncated) {
  struct Case {
    const char* why;
    double points;
    int scale120;
    int pixels;
  } cases[] = {
      {"scale 1, whole", 100, 120, 100},
      {"scale 1, just under a half", 100.49, 120, 100},
      {"scale 1, a half rounds up", 100.5, 120, 101},
      {"scale 2 doubles", 250, 240, 500},
      {"scale 2, a half point is a pixel", 250.5, 240, 501},
      {"scale 1.5", 100, 180, 150},
      {"scale 1.5, a third of a point", 100.34, 180, 151},
      {"scale 1.25", 80, 150, 100},
      {"scale 3", 33.33, 360, 100},
      {"left of the surface, halves away from zero", -0.5, 120, -1},
      {"left of the surface", -10.25, 240, -21},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DevicePixel(Fixed(c.points), c.scale120), c.pixels) << c.why;
}

TEST(WaylandPointer, ButtonsGoAtTheLastPositionInDevicePixels) {
  TWaylandPointer pointer{.x = Fixed(100.5), .y = Fixed(20)};
  auto down = TranslateWaylandButton(BTN_LEFT, true, 1000, ssShift, 240, pointer);
  ASSERT_TRUE(down);
  // The press adds its own button to the modifiers passed in, and 100.5 points at scale 2 are
  // pixel 201.
  EXPECT_EQ(*down, (TWindowEvent{.kind = TWindowEvent::MouseDown,
                                 .button = mbLeft,
                                 .shift = ssLeft | ssShift,
                                 .x = 201,
                                 .y = 40}));
  // The button call carries no position, so moving the pointer between press and release is what
  // moves the release.
  pointer.x = Fixed(300);
  auto up = TranslateWaylandButton(BTN_LEFT, false, 1100, 0, 240, pointer);
  ASSERT_TRUE(up);
  EXPECT_EQ(*up, (TWindowEvent{.kind = TWindowEvent::MouseUp, .button = mbLeft, .x = 600, .y = 40}))
      << "at the release point";
  EXPECT_EQ(TranslateWaylandButton(BTN_RIGHT, true, 0, 0, 120, pointer)->button, mbRight);
  EXPECT_EQ(TranslateWaylandButton(BTN_MIDDLE, true, 0, 0, 120, pointer)->button, mbMiddle);
  EXPECT_FALSE(TranslateWaylandButton(BTN_SIDE, true, 0, 0, 120, pointer)) << "an extra button";
}

// A pair needs less than 500 ms and at most 32 pixels between its presses: from x 10 to 42 still
// counts, from 42 to 75 does not. A completed pair is used up, so a third quick press counts as a
// first.
TEST(WaylandPointer, EverySecondLeftPressInTimeAndPlaceIsADoubleClick) {
  struct Press {
    const char* why;
    std::uint32_t time;
    double x;
    bool double_click;
  } presses[] = {
      {"the first", 1000, 10, false},
      {"the second, 499 ms later", 1499, 10, true},
      {"a third starts a new pair", 1600, 10, false},
      {"a fourth ends it", 1700, 42, true},
      {"33 pixels away is no pair", 1800, 75, false},
      {"500 ms later is no pair", 2300, 75, false},
      {"the clock wrapping round is no gap", 2400, 75, true},
  };
  // One pointer serves both tables, so each row depends on the presses before it.
  TWaylandPointer pointer;
  for (const Press& p : presses) {
    pointer.x = Fixed(p.x);
    auto down = TranslateWaylandButton(BTN_LEFT, true, p.time, 0, 120, pointer);
    ASSERT_TRUE(down);
    EXPECT_EQ((down->shift & ssDouble) != 0, p.double_click) << p.why;
  }
  // A press of another button ends the row.
  struct Mixed {
    const char* why;
    std::uint32_t button, time;
    bool double_click;
  } mixed[] = {
      {"a left press", BTN_LEFT, 5000, false},
      {"a right one ends the row", BTN_RIGHT, 5100, false},
      {"so the next left is a first", BTN_LEFT, 5200, false},
      {"a middle one ends it too", BTN_MIDDLE, 5300, false},
      {"a left after it is a first", BTN_LEFT, 5400, false},
      {"and the next its second", BTN_LEFT, 5500, true},
      {"two right presses are no double", BTN_RIGHT, 5600, false},
      {"", BTN_RIGHT, 5700, false},
  };
  for (const Mixed& p : mixed) {
    auto down = TranslateWaylandButton(p.button, true, p.time, 0, 120, pointer);
    ASSERT_TRUE(down);
    EXPECT_EQ((down->shift & ssDouble) != 0, p.double_click) << p.why;
    // The release in between must not disturb the count of presses.
    TranslateWaylandButton(p.button, false, p.time + 1, 0, 120, pointer);
  }
  // Sets up one earlier press just before the clock wraps. From 0xFFFFFF00 to 0x10 is 0x110 modulo
  // 2^32, or 272 ms, which is within the limit; a signed or widened difference would miss the
  // pair.
  pointer.presses.time = 0xFFFFFF00u;
  pointer.presses.presses = 1;
  EXPECT_NE(TranslateWaylandButton(BTN_LEFT, true, 0x10, 0, 120, pointer)->shift & ssDouble, 0u)
      << "a press just past the wrap of the 32-bit clock";
}

// evdev's codes, as wl_keyboard sends them.
constexpr std::uint32_t kKey1 = KEY_1, kKeyY = KEY_Y, kKp2 = KEY_KP2, kF4 = KEY_F4;

// The layouts differ in what these keys print: on fr the first digit key types an ampersand
// without Shift. The result must still be the same for all three.
TEST(WaylandKeyboard, KeysActByTheirPlaceWhateverTheLayoutPrints) {
  for (const char* layout : {"us", "de", "fr"}) {
    TWaylandKeyboard keyboard;
    ASSERT_TRUE(keyboard.LoadNames(layout)) << layout;
    ASSERT_TRUE(keyboard.Key(kKey1)) << layout;
    EXPECT_EQ(keyboard.Key(kKey1)->key, '1') << layout << ": the digit row's first key";
    EXPECT_EQ(keyboard.Key(kKeyY)->key, 'Y') << layout << ": QWERTY's Y, where de has Z";
  }
}

TEST(WaylandKeyboard, TheKeypadFollowsNumLockAndAltModifiesF4) {
  TWaylandKeyboard keyboard;
  ASSERT_TRUE(keyboard.LoadNames("us"));
  EXPECT_EQ(keyboard.Key(kKp2)->key, VK_DOWN) << "Num Lock off";
  // us: Mod2 is Num Lock, locked; Mod1 is Alt, held.
  keyboard.Modifiers(0, 0, 1u << 4, 0);
  EXPECT_EQ(keyboard.Key(kKp2)->key, VK_NUMPAD2) << "Num Lock on";
  // Num Lock changes which key is meant but is not itself reported as a shift state.
  EXPECT_EQ(keyboard.Key(kF4)->shift, 0);
  // Alt goes in the first mask, for held modifiers, while Num Lock stays in the third, for locked
  // ones.
  keyboard.Modifiers(1u << 3, 0, 1u << 4, 0);
  EXPECT_EQ(keyboard.Key(kF4)->key, VK_F4);
  EXPECT_EQ(keyboard.Key(kF4)->shift, ssAlt);
}

// A virtual keyboard's keymap names keys by no place: they act as what they type.
TEST(WaylandKeyboard, AVirtualKeyboardsKeysActAsWhatTheyType) {
  TWaylandKeyboard keyboard;
  ASSERT_TRUE(keyboard.Load(R"(xkb_keymap {
    xkb_keycodes "virtual" { minimum = 8; maximum = 255; <K1> = 9; <K2> = 10; <K3> = 11; <K4> = 12; };
    xkb_types "virtual" { include "complete" };
    xkb_compat "virtual" { include "complete" };
    xkb_symbols "virtual" { key <K1> { [ 2 ] }; key <K2> { [ KP_3 ] }; key <K3> { [ a ] };
                            key <K4> { [ ampersand ] }; };
  };)"));
  // xkb keycodes are evdev codes plus 8, so K1 at 9 is code 1. By its place that would be Escape;
  // here the symbol decides.
  EXPECT_EQ(keyboard.Key(1)->key, '2');
  EXPECT_EQ(keyboard.Key(2)->key, VK_NUMPAD3);
  EXPECT_EQ(keyboard.Key(3)->key, 'A');
  EXPECT_EQ(keyboard.Key(4)->key, 0) << "a symbol no form acts on";
}

TEST(WaylandKeyboard, NoOrABrokenKeymapMakesKeysDoNothing) {
  TWaylandKeyboard keyboard;
  EXPECT_FALSE(keyboard.Key(kKey1)) << "before any keymap";
  ASSERT_TRUE(keyboard.LoadNames("us"));
  // A failed load also drops the working us keymap, so keys go dead instead of acting by the old
  // one.
  EXPECT_FALSE(keyboard.Load("xkb_keymap { this is no keymap")) << "a broken one";
  EXPECT_FALSE(keyboard.Loaded());
  EXPECT_FALSE(keyboard.Key(kKey1));
  EXPECT_FALSE(keyboard.Repeats(kKey1));
  ASSERT_TRUE(keyboard.LoadNames("us"));
  EXPECT_FALSE(keyboard.Key(0xFFFFFFF0u)) << "a code beyond any keymap";
  // Either answer is accepted, no key at all or one with code 0, since both leave the form without
  // a key to act on.
  const auto unnamed = keyboard.Key(500);
  EXPECT_TRUE(!unnamed || unnamed->key == 0) << "a code the keymap names no key of";
  keyboard.Modifiers(~0u, ~0u, ~0u, ~0u);  // nonsense, taken without harm
  EXPECT_TRUE(keyboard.Key(kKey1));
}

TEST(KeyRepeat, RepeatsAfterTheDelayAtTheRateUntilReleased) {
  TKeyRepeat repeat;
  // 25 a second after 600 ms: a press at 1000 is due at 1600, then every 1000 / 25 = 40 ms.
  repeat.Set(25, 600);
  std::uint32_t code = 0;
  repeat.Press(kKey1, 1000);
  EXPECT_FALSE(repeat.Take(1599, code)) << "before the delay";
  EXPECT_TRUE(repeat.Take(1600, code));
  EXPECT_EQ(code, kKey1);
  EXPECT_FALSE(repeat.Take(1639, code)) << "25 a second: every 40 ms";
  EXPECT_TRUE(repeat.Take(1640, code));
  // The next repeat is counted from this late moment and not from 1640, otherwise the take at 5001
  // would find a backlog.
  EXPECT_TRUE(repeat.Take(5000, code)) << "a late one comes once";
  EXPECT_FALSE(repeat.Take(5001, code)) << "missed ones are not made up";
  repeat.Release(kKeyY);
  EXPECT_NE(repeat.Due(), 0u) << "another key's release";
  repeat.Release(kKey1);
  // Zero from Due means that no repeat is pending.
  EXPECT_EQ(repeat.Due(), 0u);
  repeat.Set(0, 600);
  repeat.Press(kKey1, 0);
  EXPECT_EQ(repeat.Due(), 0u) << "a rate of 0 repeats nothing";
  repeat.Set(-5, -5);
  repeat.Press(kKey1, 0);
  EXPECT_EQ(repeat.Due(), 0u) << "nor does a negative one";
  // At this rate the interval in whole milliseconds would be 0, and the delay is 0 as well; the
  // repeat still comes 1 ms after the press at the earliest, which keeps a loop that takes all due
  // repeats from spinning.
  repeat.Set(100000, 0);
  repeat.Press(kKey1, 10);
  EXPECT_FALSE(repeat.Take(10, code)) << "no repeat within the turn of its press";
  EXPECT_TRUE(repeat.Take(11, code));
}

}  // namespace
