// SPDX-License-Identifier: MIT
#include "platform/sdl/sdl_events.h"

#include "platform/sdl/sdl_keys.h"
#include "ui/virtual_keys.h"

namespace {

// Turns one SDL event into at most two window events, which the caller takes in the order they
// were added. Keys take their modifiers from here, left and right alike, since each KMOD mask
// covers both sides; mouse presses carry only their own button and the double-click flag.
TShiftState Modifiers(Uint16 mod) {
  TShiftState shift = 0;
  if (mod & KMOD_SHIFT) shift |= ssShift;
  if (mod & KMOD_ALT) shift |= ssAlt;
  if (mod & KMOD_CTRL) shift |= ssCtrl;
  return shift;
}

// Sets button and held for the three known buttons only; on false the caller drops the event.
bool MouseButton(Uint8 sdl_button, TMouseButton& button, TShiftState& held) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT:
      button = mbLeft;
      held = ssLeft;
      return true;
    case SDL_BUTTON_RIGHT:
      button = mbRight;
      held = ssRight;
      return true;
    case SDL_BUTTON_MIDDLE:
      button = mbMiddle;
      held = ssMiddle;
      return true;
    default:
      return false;
  }
}

void TranslateWindowEvent(const SDL_WindowEvent& w, TTranslatedEvents& out) {
  switch (w.event) {
    // Resize goes before Paint, and the two fill the result: Add checks no bounds, so one SDL
    // event must never give a third.
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      // The window is then painted anew.
      out.Add({.kind = TWindowEvent::Resize, .x = w.data1, .y = w.data2});
      out.Add({.kind = TWindowEvent::Paint});
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      out.Add({.kind = TWindowEvent::Paint});
      break;
    case SDL_WINDOWEVENT_MOVED:
      out.Add({.kind = TWindowEvent::Move, .x = w.data1, .y = w.data2});
      break;
    case SDL_WINDOWEVENT_CLOSE:
      out.Add({.kind = TWindowEvent::Close});
      break;
    default:
      break;
  }
}

}  // namespace

TTranslatedEvents TranslateSdlEvent(const SDL_Event& e) {
  TTranslatedEvents out;
  TMouseButton button = mbLeft;
  TShiftState held = 0;
  switch (e.type) {
    case SDL_QUIT:
      out.Add({.kind = TWindowEvent::Close});
      break;
    case SDL_WINDOWEVENT:
      TranslateWindowEvent(e.window, out);
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (!MouseButton(e.button.button, button, held)) break;
      // Of four quick presses, with clicks 1 to 4, the second and the fourth get the flag.
      if (button == mbLeft && e.button.clicks % 2 == 0) held |= ssDouble;
      out.Add({.kind = TWindowEvent::MouseDown,
               .button = button,
               .shift = held,
               .x = e.button.x,
               .y = e.button.y});
      break;
    case SDL_MOUSEBUTTONUP:
      if (!MouseButton(e.button.button, button, held)) break;
      // A release leaves shift at its default; held only served the call above.
      out.Add({.kind = TWindowEvent::MouseUp, .button = button, .x = e.button.x, .y = e.button.y});
      break;
    case SDL_KEYDOWN: {
      const Uint16 mod = e.key.keysym.mod;
      const std::uint16_t key =
          VirtualKeyFromScancode(e.key.keysym.scancode, (mod & KMOD_NUM) != 0);
      out.Add({.kind = TWindowEvent::KeyDown, .shift = Modifiers(mod), .key = key});
      // Tests the translated key and either Alt, so Alt+F4 with Shift or Ctrl held closes too.
      if (key == VK_F4 && (mod & KMOD_ALT) != 0) out.Add({.kind = TWindowEvent::Close});
      break;
    }
    default:
      break;
  }
  return out;
}
