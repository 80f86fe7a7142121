// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <vector>

#include "platform/sdl/sdl_events.h"
#include "ui/virtual_keys.h"

namespace {

// Builds SDL events by hand and checks the window events they translate to, so no window has to be
// opened. The builders zero an SDL_Event and set only the fields a case is about, and a second
// group of helpers builds the expected window events. One table pairs the two, and a loop compares
// each translated list whole, so order and count matter as much as content.
SDL_Event KeyDown(SDL_Scancode scancode, Uint16 mod = KMOD_NONE) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = scancode;
  e.key.keysym.mod = mod;
  return e;
}

// clicks is SDL's count of presses in a row. The table expects ssDouble for the left button at the
// even counts 2 and 4, and not at 1 or 3.
SDL_Event Button(Uint32 type, Uint8 button, int x, int y, Uint8 clicks = 1) {
  SDL_Event e{};
  e.type = type;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  e.button.clicks = clicks;
  return e;
}

// What data1 and data2 mean depends on the event: width and height for a size change, x and y for
// a move.
SDL_Event Window(Uint8 event, int data1 = 0, int data2 = 0) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = event;
  e.window.data1 = data1;
  e.window.data2 = data2;
  return e;
}

// The type alone is enough for events that are dropped whatever they hold, and for SDL_QUIT, which
// carries nothing the table needs.
SDL_Event Plain(Uint32 type) {
  SDL_Event e{};
  e.type = type;
  return e;
}

constexpr TWindowEvent kClose{.kind = TWindowEvent::Close};
constexpr TWindowEvent kPaint{.kind = TWindowEvent::Paint};

TWindowEvent Key(std::uint16_t key, TShiftState shift = 0) {
  return {.kind = TWindowEvent::KeyDown, .shift = shift, .key = key};
}
// shift has to include the pressed button's own flag, such as ssLeft with mbLeft, besides any
// ssDouble.
TWindowEvent Down(TMouseButton b, TShiftState shift, int x, int y) {
  return {.kind = TWindowEvent::MouseDown, .button = b, .shift = shift, .x = x, .y = y};
}

struct Case {
  const char* why;
  SDL_Event event;
  // In the order of delivery: Alt+F4 expects its key before the close. An empty list means the
  // event must yield nothing.
  std::vector<TWindowEvent> expected;
};

TEST(TranslateSdlEvent, GivesTheFormsEvents) {
  const Case cases[] = {
      {"Alt+F4 delivers the key, then closes",
       KeyDown(SDL_SCANCODE_F4, KMOD_LALT),
       {Key(VK_F4, ssAlt), kClose}},
      {"right Alt+F4 too", KeyDown(SDL_SCANCODE_F4, KMOD_RALT), {Key(VK_F4, ssAlt), kClose}},
      {"F4 alone does not close", KeyDown(SDL_SCANCODE_F4), {Key(VK_F4)}},
      {"Ctrl+F4 does not close", KeyDown(SDL_SCANCODE_F4, KMOD_LCTRL), {Key(VK_F4, ssCtrl)}},
      {"Alt+3 is 3 held with Alt", KeyDown(SDL_SCANCODE_3, KMOD_LALT), {Key('3', ssAlt)}},
      {"modifiers come from the event",
       KeyDown(SDL_SCANCODE_1, KMOD_LSHIFT | KMOD_RCTRL | KMOD_CAPS),
       {Key('1', ssShift | ssCtrl)}},
      {"keypad 1 with Num Lock", KeyDown(SDL_SCANCODE_KP_1, KMOD_NUM), {Key(VK_NUMPAD1)}},
      {"keypad 1 without Num Lock is End", KeyDown(SDL_SCANCODE_KP_1), {Key(VK_END)}},
      {"a key without a code still arrives", KeyDown(SDL_SCANCODE_APPLICATION), {Key(0)}},
      {"a key's release is not delivered", Plain(SDL_KEYUP), {}},
      {"a left press with its position",
       Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 30, 40),
       {Down(mbLeft, ssLeft, 30, 40)}},
      {"the second press in a row ends a double click",
       Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 3, 4, 2),
       {Down(mbLeft, ssLeft | ssDouble, 3, 4)}},
      {"the third starts a new one",
       Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 3, 4, 3),
       {Down(mbLeft, ssLeft, 3, 4)}},
      {"the fourth ends it",
       Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 3, 4, 4),
       {Down(mbLeft, ssLeft | ssDouble, 3, 4)}},
      {"only the left button double-clicks",
       Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 5, 6, 2),
       {Down(mbRight, ssRight, 5, 6)}},
      {"a middle press",
       Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, -1, 7),
       {Down(mbMiddle, ssMiddle, -1, 7)}},
      {"a left release, outside the window too",
       Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, -5, 9),
       {{.kind = TWindowEvent::MouseUp, .button = mbLeft, .x = -5, .y = 9}}},
      {"side buttons are not delivered", Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 1, 1), {}},
      {"motion is not delivered", Plain(SDL_MOUSEMOTION), {}},
      {"a new size, then a repaint",
       Window(SDL_WINDOWEVENT_SIZE_CHANGED, 640, 480),
       {{.kind = TWindowEvent::Resize, .x = 640, .y = 480}, kPaint}},
      {"an exposed window is repainted", Window(SDL_WINDOWEVENT_EXPOSED), {kPaint}},
      {"a move gives the new origin",
       Window(SDL_WINDOWEVENT_MOVED, 1920, -3),
       {{.kind = TWindowEvent::Move, .x = 1920, .y = -3}}},
      {"the window manager's close", Window(SDL_WINDOWEVENT_CLOSE), {kClose}},
      {"focus changes are not delivered", Window(SDL_WINDOWEVENT_FOCUS_LOST), {}},
      {"quitting closes", Plain(SDL_QUIT), {kClose}},
  };
  for (const Case& c : cases) {
    const TTranslatedEvents got = TranslateSdlEvent(c.event);
    // The copy into a vector allows one comparison with the expected list, so an extra, missing or
    // reordered event fails the case.
    EXPECT_EQ(std::vector<TWindowEvent>(got.begin(), got.end()), c.expected) << c.why;
  }
}

}  // namespace
