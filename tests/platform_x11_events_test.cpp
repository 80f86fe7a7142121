// SPDX-License-Identifier: MIT
// X11's events in the layer's terms, from Xlib's event records alone.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "platform/key_names.h"
#include "platform/x11/x11_core_keys.h"
#include "platform/x11/x11_events.h"
#include "platform/x11/x11_wire.h"
#include "ui/virtual_keys.h"

namespace {

// Builds X event records by hand and compares what the translation makes of them with tables of
// the layer's events, so no X server is needed. The small builders start from a zeroed record, and
// Translate runs it with a fixed keyboard and the caller's input state. That state is the one
// thing carried from call to call, which is why a test of double clicks keeps one for its whole
// row while each table case starts with a new one. The last tests take the steps before
// translation alone: naming keys, and reading events off the wire.
constexpr Window kWindow = 42;
// No server interns these atoms, so their numbers need only differ from each other and from the
// 999 that the table uses for an atom that is neither.
constexpr Atom kProtocols = 300, kDelete = 301;

// A keyboard whose keycodes 10 to 19 are the digit row, 67 to 76 F1 to F10, 87 the
// keypad's 1, 64 Left Alt, as an evdev keyboard has them.
TX11Keyboard Keyboard() {
  TX11Keyboard k;
  // Copies at most four characters and adds no terminator: "AE01" fills its field, while "KP1"
  // leaves the fourth character as it was.
  auto name = [&](int code, const std::string& n) {
    for (std::size_t i = 0; i < 4 && i < n.size(); ++i) k.names[code][i] = n[i];
  };
  // One pass names a digit and a function key: i = 1 gives keycode 10 "AE01" and 67 "FK01", i = 10
  // gives 19 "AE10" and 76 "FK10". F4 is therefore keycode 70, which the table's Alt+F4 cases use.
  for (int i = 1; i <= 10; ++i) {
    const std::string number = (i < 10 ? "0" : "") + std::to_string(i);
    name(9 + i, "AE" + number);
    name(66 + i, "FK" + number);
  }
  name(87, "KP1");
  name(64, "LALT");
  return k;
}

// The size here is the one the translation takes as already known: a configure to 800 by 600 must
// give no resize, and one to 1024 by 768 must.
TX11InputState State() {
  return {.window = kWindow,
          .wm_protocols = kProtocols,
          .wm_delete_window = kDelete,
          .width = 800,
          .height = 600};
}

// The state is X's mask of modifiers held, and sent marks an event that another client made with
// XSendEvent rather than one from the server.
XEvent Key(unsigned keycode, unsigned state = 0, bool sent = false) {
  XEvent e{};
  e.xkey.type = KeyPress;
  e.xkey.window = kWindow;
  e.xkey.keycode = keycode;
  e.xkey.state = state;
  e.xkey.send_event = sent;
  return e;
}

// The mask of buttons held stays zero, as X reports it from before the event. The ssLeft expected
// of a left press must therefore come from the button pressed, not from the mask.
XEvent Button(int type, unsigned button, int x, int y, Time time = 1000, bool sent = false) {
  XEvent e{};
  e.xbutton.type = type;
  e.xbutton.window = kWindow;
  e.xbutton.button = button;
  e.xbutton.x = x;
  e.xbutton.y = y;
  e.xbutton.time = time;
  e.xbutton.send_event = sent;
  return e;
}

// X tells apart the window an event is reported to and the window it is about. Both are the same
// here; the wire test below has them differ.
XEvent Configure(int x, int y, int width, int height, bool sent = false) {
  XEvent e{};
  e.xconfigure.type = ConfigureNotify;
  e.xconfigure.window = kWindow;
  e.xconfigure.event = kWindow;
  e.xconfigure.x = x;
  e.xconfigure.y = y;
  e.xconfigure.width = width;
  e.xconfigure.height = height;
  e.xconfigure.send_event = sent;
  return e;
}

// Format 32 says that the data is to be read as the longs in l, the first of which carries the
// protocol.
XEvent Message(Atom type, long protocol) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = kWindow;
  e.xclient.message_type = type;
  e.xclient.format = 32;
  e.xclient.data.l[0] = protocol;
  return e;
}

// The count is how many Expose events are still to follow, so 0 marks the last of a group, the one
// that must paint.
XEvent Exposed(int count) {
  XEvent e{};
  e.xexpose.type = Expose;
  e.xexpose.window = kWindow;
  e.xexpose.count = count;
  return e;
}

// Copies the result into a vector, so that a test compares the number of events and their order
// along with their fields. The state is changed in place, and a later call with it sees what this
// one left.
std::vector<TWindowEvent> Translate(const XEvent& e, TX11InputState& state) {
  std::vector<TWindowEvent> out;
  for (const TWindowEvent& w : TranslateX11Event(e, Keyboard(), state)) out.push_back(w);
  return out;
}

// Fields not named keep their defaults, here and in the table, so an expected event states only
// what differs from them.
constexpr TWindowEvent kClose{.kind = TWindowEvent::Close};
constexpr TWindowEvent kPaint{.kind = TWindowEvent::Paint};
TWindowEvent KeyDown(std::uint16_t key, TShiftState shift = 0) {
  return {.kind = TWindowEvent::KeyDown, .shift = shift, .key = key};
}

// The text in why becomes part of the test's name, so it must be unique in its table and hold only
// letters, digits and underscores.
struct Case {
  const char* why;
  XEvent event;
  std::vector<TWindowEvent> expected;
};

// GoogleTest finds this by the argument's type and prints the case's name on a failure; without it
// the record would be shown as raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.why;
}

class X11Translation : public ::testing::TestWithParam<Case> {};

TEST_P(X11Translation, GivesTheLayersEvents) {
  TX11InputState state = State();
  EXPECT_EQ(Translate(GetParam().event, state), GetParam().expected);
}

// The cases go in groups: keys, buttons, configures, exposes and client messages. Some differ in
// one input only: keycode 87 is the numpad's 1 with Mod2Mask and End without it. A sent configure
// still gives its place, but its size of 50 by 50 must not become a resize, whereas sent keys and
// buttons give nothing at all.
INSTANTIATE_TEST_SUITE_P(
    Table, X11Translation,
    ::testing::Values(
        Case{"DigitByItsPlace", Key(10), {KeyDown('1')}},
        Case{"ThirdDigit", Key(12), {KeyDown('3')}},
        Case{"KeypadWithNumLock", Key(87, Mod2Mask), {KeyDown(VK_NUMPAD1)}},
        Case{"KeypadWithoutNumLock", Key(87), {KeyDown(VK_END)}},
        Case{"AltF4IsAKeyTheLoopCloses", Key(70, Mod1Mask), {KeyDown(VK_F4, ssAlt)}},
        Case{"F4AloneOnlyAKey", Key(70), {KeyDown(VK_F4)}},
        Case{"ShiftAndCtrl", Key(10, ShiftMask | ControlMask), {KeyDown('1', ssShift | ssCtrl)}},
        Case{"UnnamedKeyIsZero", Key(200), {KeyDown(0)}},
        Case{"SentKeyDropped", Key(10, 0, true), {}},
        Case{"SentAltF4Dropped", Key(70, Mod1Mask, true), {}},
        Case{
            "LeftPress",
            Button(ButtonPress, Button1, 5, 6),
            {{.kind = TWindowEvent::MouseDown, .button = mbLeft, .shift = ssLeft, .x = 5, .y = 6}}},
        Case{"RightPress",
             Button(ButtonPress, Button3, 5, 6),
             {{.kind = TWindowEvent::MouseDown,
               .button = mbRight,
               .shift = ssRight,
               .x = 5,
               .y = 6}}},
        Case{"MiddlePress",
             Button(ButtonPress, Button2, 5, 6),
             {{.kind = TWindowEvent::MouseDown,
               .button = mbMiddle,
               .shift = ssMiddle,
               .x = 5,
               .y = 6}}},
        Case{"ReleaseAtItsOwnPoint",
             Button(ButtonRelease, Button1, 700, 500),
             {{.kind = TWindowEvent::MouseUp, .button = mbLeft, .x = 700, .y = 500}}},
        Case{"WheelIgnored", Button(ButtonPress, Button4, 5, 6), {}},
        Case{"WheelDownIgnored", Button(ButtonPress, Button5, 5, 6), {}},
        Case{"ExtraButtonIgnored", Button(ButtonPress, 8, 5, 6), {}},
        Case{"SentPressDropped", Button(ButtonPress, Button1, 5, 6, 1000, true), {}},
        Case{"SentRightPressDropped", Button(ButtonPress, Button3, 5, 6, 1000, true), {}},
        Case{"SentReleaseDropped", Button(ButtonRelease, Button1, 5, 6, 1000, true), {}},
        Case{"NewSizeThenPaintAndPlace",
             Configure(3, 4, 1024, 768),
             {{.kind = TWindowEvent::Resize, .x = 1024, .y = 768},
              kPaint,
              {.kind = TWindowEvent::Move, .x = 3, .y = 4}}},
        Case{"SameSizeOnlyAPlace",
             Configure(3, 4, 800, 600),
             {{.kind = TWindowEvent::Move, .x = 3, .y = 4}}},
        Case{"SentSizeOnlyAPlace",
             Configure(3, 4, 50, 50, true),
             {{.kind = TWindowEvent::Move, .x = 3, .y = 4}}},
        Case{"LastExposePaints", Exposed(0), {kPaint}}, Case{"EarlierExposeWaits", Exposed(2), {}},
        Case{"DeleteWindowCloses", Message(kProtocols, kDelete), {kClose}},
        Case{"OtherMessageIgnored", Message(999, kDelete), {}},
        Case{"OtherProtocolIgnored", Message(kProtocols, 999), {}}),
    [](const auto& info) { return std::string(info.param.why); });

// The key is one that would otherwise give an event, so an empty result can only come from the
// window's number.
TEST(X11Translation, AnotherWindowsEventsAreNotOurs) {
  TX11InputState state = State();
  XEvent e = Key(10);
  e.xkey.window = kWindow + 1;
  EXPECT_TRUE(Translate(e, state).empty());
}

// Only x varies, as the test presses at y = 100 throughout. Time is the server's clock in
// milliseconds.
struct Press {
  Time time;
  int x;
  unsigned button = Button1;
};

struct ClickRow {
  const char* why;
  std::vector<Press> presses;
  std::vector<bool> doubles;  // of each press
};

void PrintTo(const ClickRow& r, std::ostream* os) {
  *os << r.why;
}

class X11DoubleClicks : public ::testing::TestWithParam<ClickRow> {};

TEST_P(X11DoubleClicks, MarkEverySecondLeftPressOfARow) {
  // One state serves the whole row, since it is what remembers the press before. A new one for
  // each press would never give a double.
  TX11InputState state = State();
  std::vector<bool> doubles;
  for (const Press& p : GetParam().presses) {
    const auto events = Translate(Button(ButtonPress, p.button, p.x, 100, p.time), state);
    // An ignored button gives no event to look at, so it counts as no double and the list still
    // has one entry for each press.
    doubles.push_back(!events.empty() && (events[0].shift & ssDouble) != 0);
  }
  EXPECT_EQ(doubles, GetParam().doubles);
}

// The limits are tried from both sides: 499 ms is a double and 500 is not, 32 pixels is and 33 is
// not. After a double the count starts again, so the third of four quick presses is single. Across
// the clock's wrap the gap is taken in 32 bits: 0x10 less 0xFFFFFF00 is 0x110, or 272 ms. A right
// press between forgets the left one before it, while a turn of the wheel does not.
INSTANTIATE_TEST_SUITE_P(
    Rows, X11DoubleClicks,
    ::testing::Values(
        ClickRow{"Within500Ms", {{1000, 100}, {1499, 100}}, {false, true}},
        ClickRow{"At500MsTooLate", {{1000, 100}, {1500, 100}}, {false, false}},
        ClickRow{"Within32Pixels", {{1000, 100}, {1100, 132}}, {false, true}},
        ClickRow{"Beyond32Pixels", {{1000, 100}, {1100, 133}}, {false, false}},
        ClickRow{"FourInARowTwoDoubles",
                 {{1000, 100}, {1100, 100}, {1200, 100}, {1300, 100}},
                 {false, true, false, true}},
        ClickRow{
            "AcrossTheServersClockWrap", {{0xFFFFFF00, 100}, {0x00000010, 100}}, {false, true}},
        ClickRow{
            "RightPairIsNoDouble", {{1000, 100, Button3}, {1100, 100, Button3}}, {false, false}},
        ClickRow{"RightThenLeftIsNoDouble", {{1000, 100, Button3}, {1100, 100}}, {false, false}},
        ClickRow{"MiddleThenLeftIsNoDouble", {{1000, 100, Button2}, {1100, 100}}, {false, false}},
        ClickRow{"RightBetweenEndsTheRow",
                 {{1000, 100}, {1100, 100, Button3}, {1200, 100}, {1300, 100}},
                 {false, false, false, true}},
        ClickRow{"WheelBetweenKeepsTheRow",
                 {{1000, 100}, {1100, 100, Button4}, {1200, 100}},
                 {false, false, true}}),
    [](const auto& info) { return std::string(info.param.why); });

TEST(VirtualKeyFromKeyName, NamesKeysByTheirPlace) {
  EXPECT_EQ(VirtualKeyFromKeyName("AE10", false), '0');
  EXPECT_EQ(VirtualKeyFromKeyName("AE11", false), 0) << "the minus key has no code here";
  EXPECT_EQ(VirtualKeyFromKeyName("AD01", false), 'Q');
  EXPECT_EQ(VirtualKeyFromKeyName("AC09", false), 'L');
  EXPECT_EQ(VirtualKeyFromKeyName("AB07", false), 'M');
  EXPECT_EQ(VirtualKeyFromKeyName("AB08", false), 0);
  EXPECT_EQ(VirtualKeyFromKeyName("FK12", false), VK_F12);
  // The second argument is whether Num Lock is on; for a keypad key it chooses between the figure
  // or point and the editing key.
  EXPECT_EQ(VirtualKeyFromKeyName("KPDL", true), VK_DECIMAL);
  EXPECT_EQ(VirtualKeyFromKeyName("KPDL", false), VK_DELETE);
  EXPECT_EQ(VirtualKeyFromKeyName("ESC", false), VK_ESCAPE);
  EXPECT_EQ(VirtualKeyFromKeyName("", false), 0);
}

// A key named from the core map's symbols, for a connection without XKB.
TEST(KeyNameOfSymbols, NamesAKeyByTheFirstColumnThatNamesOne) {
  struct Row {
    const char* why;
    std::vector<KeySym> symbols;
    std::string name;
  };
  const Row rows[] = {
      {"digit", {XK_1, XK_exclam}, "AE01"},
      {"French digit in the second column", {XK_ampersand, XK_1}, "AE01"},
      {"zero is the tenth", {XK_0}, "AE10"},
      {"function key", {XK_F4, NoSymbol, XK_F4}, "FK04"},
      {"keypad with Num Lock off first", {XK_KP_End, XK_KP_1}, "KP1"},
      {"keypad's decimal", {XK_KP_Delete, XK_KP_Decimal}, "KPDL"},
      {"letter where QWERTY has it", {XK_a, XK_A}, "AC01"},
      {"capital letter alone", {XK_M}, "AB07"},
      {"Alt", {XK_Alt_L, XK_Meta_L}, "LALT"},
      {"empty columns before", {NoSymbol, NoSymbol, XK_2}, "AE02"},
      {"nothing it knows", {XK_eacute, XK_Eacute}, ""},
      {"no symbols", {}, ""},
  };
  for (const Row& row : rows) {
    // A name of four characters has no terminator, so the search for one stops at the array's end:
    // "AE01" is taken whole and "KP1" as three characters.
    const std::array<char, 4> name = KeyNameOfSymbols(row.symbols);
    EXPECT_EQ(std::string(name.data(), std::find(name.begin(), name.end(), '\0')), row.name)
        << row.why;
  }
}

// The events read off the wire in Xlib's records: who sent them, and the fields the
// translation reads.
TEST(X11EventFromWire, KeepsTheSenderAndTheFieldsRead) {
  xcb_button_press_event_t press{};
  press.response_type = XCB_BUTTON_PRESS;
  press.detail = 3;
  press.event = kWindow;
  press.event_x = -5;
  press.event_y = 700;
  press.state = ShiftMask;
  press.time = 123456;
  XEvent e;
  // The serial is passed in beside the record, and the 9 given here must come back in the event.
  // The translation's records are Xlib's, so the bytes are read as xcb's and checked as Xlib's.
  ASSERT_TRUE(X11EventFromWire(nullptr, reinterpret_cast<const xcb_generic_event_t&>(press), 9, e));
  EXPECT_EQ(e.type, ButtonPress);
  EXPECT_FALSE(e.xany.send_event) << "the server's";
  EXPECT_EQ(e.xany.serial, 9u);
  EXPECT_EQ(e.xbutton.window, kWindow);
  EXPECT_EQ(e.xbutton.button, 3u);
  EXPECT_EQ(e.xbutton.x, -5);
  EXPECT_EQ(e.xbutton.y, 700);
  EXPECT_EQ(e.xbutton.state, static_cast<unsigned>(ShiftMask));
  EXPECT_EQ(e.xbutton.time, 123456u);

  xcb_client_message_event_t message{};
  // The top bit of the type is the protocol's mark for a sent event. It has to be taken off to
  // find the kind and kept as send_event.
  message.response_type = XCB_CLIENT_MESSAGE | 0x80;  // sent by another client
  message.format = 32;
  message.window = kWindow;
  message.type = kProtocols;
  message.data.data32[0] = kDelete;
  // Xlib holds each item in a long. Where that has 64 bits, an item read as signed would arrive as
  // -1 instead of 4294967295.
  message.data.data32[4] = 0xFFFFFFFFu;
  ASSERT_TRUE(
      X11EventFromWire(nullptr, reinterpret_cast<const xcb_generic_event_t&>(message), 1, e));
  EXPECT_EQ(e.type, ClientMessage);
  EXPECT_TRUE(e.xany.send_event);
  EXPECT_EQ(static_cast<Atom>(e.xclient.data.l[0]), kDelete);
  EXPECT_EQ(e.xclient.data.l[4], 0xFFFFFFFFl) << "a 32-bit item, not sign-extended";
  TX11InputState state = State();
  // This event is marked as sent and must still close: window managers deliver their close
  // requests with XSendEvent, so the rule that drops sent keys and buttons cannot cover it.
  EXPECT_EQ(TranslateX11Event(e, Keyboard(), state).Count, 1) << "a close";

  xcb_configure_notify_event_t configure{};
  configure.response_type = XCB_CONFIGURE_NOTIFY;
  configure.event = 1;  // the root's structure, which the program watches
  configure.window = kWindow;
  configure.width = 640;
  ASSERT_TRUE(
      X11EventFromWire(nullptr, reinterpret_cast<const xcb_generic_event_t&>(configure), 1, e));
  // In Xlib's record the general window field lies over the configure event's own "event" field,
  // not over its "window".
  EXPECT_EQ(e.xany.window, 1u) << "the window it came for";
  EXPECT_EQ(e.xconfigure.window, kWindow) << "the window it tells of";
  EXPECT_EQ(e.xconfigure.width, 640);

  xcb_generic_event_t other{};
  other.response_type = XCB_PROPERTY_NOTIFY;
  EXPECT_FALSE(X11EventFromWire(nullptr, other, 1, e)) << "a kind the program does not read";
  other.response_type = 0;
  EXPECT_FALSE(X11EventFromWire(nullptr, other, 1, e)) << "an error";
}

}  // namespace
