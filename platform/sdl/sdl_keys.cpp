// SPDX-License-Identifier: MIT
#include "platform/sdl/sdl_keys.h"

#include <SDL_scancode.h>

#include "ui/virtual_keys.h"

namespace {

// The keypad with Num Lock off acts as the navigation keys printed under its digits.
std::uint16_t KeypadKey(int scancode, bool num_lock) {
  // Returns 0 for a key that is not a digit or the period, which sends the caller on to its own
  // table.
  switch (scancode) {
    case SDL_SCANCODE_KP_1:
      return num_lock ? VK_NUMPAD1 : VK_END;
    case SDL_SCANCODE_KP_2:
      return num_lock ? VK_NUMPAD2 : VK_DOWN;
    case SDL_SCANCODE_KP_3:
      return num_lock ? VK_NUMPAD3 : VK_NEXT;
    case SDL_SCANCODE_KP_4:
      return num_lock ? VK_NUMPAD4 : VK_LEFT;
    case SDL_SCANCODE_KP_5:
      return num_lock ? VK_NUMPAD5 : VK_CLEAR;
    case SDL_SCANCODE_KP_6:
      return num_lock ? VK_NUMPAD6 : VK_RIGHT;
    case SDL_SCANCODE_KP_7:
      return num_lock ? VK_NUMPAD7 : VK_HOME;
    case SDL_SCANCODE_KP_8:
      return num_lock ? VK_NUMPAD8 : VK_UP;
    case SDL_SCANCODE_KP_9:
      return num_lock ? VK_NUMPAD9 : VK_PRIOR;
    case SDL_SCANCODE_KP_0:
      return num_lock ? VK_NUMPAD0 : VK_INSERT;
    case SDL_SCANCODE_KP_PERIOD:
      return num_lock ? VK_DECIMAL : VK_DELETE;
    default:
      return 0;
  }
}

}  // namespace

// Tries the runs of consecutive scancodes first, then the keypad keys that depend on Num Lock,
// then single keys. The order of the tests is free as long as no scancode fits two of them.
std::uint16_t VirtualKeyFromScancode(int scancode, bool num_lock) {
  // SDL numbers the letters without gaps in alphabetical order, so C is 'A' + 2, the code 67.
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
    return static_cast<std::uint16_t>('A' + scancode - SDL_SCANCODE_A);
  // The run stops at 9 because SDL places 0 after it, not before 1: by this sum 0 would come out
  // as '1' + 9, a colon. The table below handles it.
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
    return static_cast<std::uint16_t>('1' + scancode - SDL_SCANCODE_1);
  // F5 is VK_F1 + 4. Function keys above F12 fall through to 0.
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
    return static_cast<std::uint16_t>(VK_F1 + scancode - SDL_SCANCODE_F1);
  // A result of 0 means the key is not decided by Num Lock, and the search goes on.
  if (std::uint16_t key = KeypadKey(scancode, num_lock); key != 0) return key;
  switch (scancode) {
    case SDL_SCANCODE_0:
      return '0';
    case SDL_SCANCODE_RETURN:
      return VK_RETURN;
    // The same code as the main Enter key, so a form cannot tell the two apart.
    case SDL_SCANCODE_KP_ENTER:
      return VK_RETURN;
    case SDL_SCANCODE_ESCAPE:
      return VK_ESCAPE;
    case SDL_SCANCODE_BACKSPACE:
      return VK_BACK;
    case SDL_SCANCODE_TAB:
      return VK_TAB;
    case SDL_SCANCODE_SPACE:
      return VK_SPACE;
    case SDL_SCANCODE_CAPSLOCK:
      return VK_CAPITAL;
    case SDL_SCANCODE_SCROLLLOCK:
      return VK_SCROLL;
    case SDL_SCANCODE_PAUSE:
      return VK_PAUSE;
    case SDL_SCANCODE_NUMLOCKCLEAR:
      return VK_NUMLOCK;
    case SDL_SCANCODE_INSERT:
      return VK_INSERT;
    case SDL_SCANCODE_DELETE:
      return VK_DELETE;
    case SDL_SCANCODE_HOME:
      return VK_HOME;
    case SDL_SCANCODE_END:
      return VK_END;
    case SDL_SCANCODE_PAGEUP:
      return VK_PRIOR;
    case SDL_SCANCODE_PAGEDOWN:
      return VK_NEXT;
    case SDL_SCANCODE_LEFT:
      return VK_LEFT;
    case SDL_SCANCODE_RIGHT:
      return VK_RIGHT;
    case SDL_SCANCODE_UP:
      return VK_UP;
    case SDL_SCANCODE_DOWN:
      return VK_DOWN;
    // The keypad's operators keep their codes whatever Num Lock says, so they stand here and not
    // in KeypadKey.
    case SDL_SCANCODE_KP_DIVIDE:
      return VK_DIVIDE;
    case SDL_SCANCODE_KP_MULTIPLY:
      return VK_MULTIPLY;
    case SDL_SCANCODE_KP_MINUS:
      return VK_SUBTRACT;
    case SDL_SCANCODE_KP_PLUS:
      return VK_ADD;
    // Both sides of a modifier share one code, here and in the two pairs below.
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
      return VK_SHIFT;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
      return VK_CONTROL;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
      return VK_MENU;
    default:
      // TranslateSdlEvent still delivers a KeyDown for such a key, with 0 as its code.
      return 0;
  }
}
