/*
 * Turns an SDL scancode and the Num Lock state into a virtual key code, keeping no state between
 * calls. Letters, the digits 1 to 9 and F1 to F12 are computed by their offset within a range.
 * What is left goes to the keypad table, the one place where Num Lock matters, and then to a table
 * of single keys. A result of 0 means that the key has no code here.
 */
#include "ui/sdl_keys.h"

#include <SDL_scancode.h>

#include "ui/controls.h"

namespace {

// The keypad with Num Lock off acts as the navigation keys printed under its digits.
std::uint16_t KeypadKey(int scancode, bool num_lock) {
  // Only keys whose meaning changes with Num Lock are listed; 0 sends the rest, such as keypad
  // Enter and the operators, back to the caller's own table. Keypad 7 gives 0x67 with Num Lock on
  // and vk::Home with it off.
  switch (scancode) {
    case SDL_SCANCODE_KP_1:
      return num_lock ? 0x61 : vk::End;
    case SDL_SCANCODE_KP_2:
      return num_lock ? 0x62 : vk::Down;
    case SDL_SCANCODE_KP_3:
      return num_lock ? 0x63 : vk::Next;
    case SDL_SCANCODE_KP_4:
      return num_lock ? 0x64 : vk::Left;
    case SDL_SCANCODE_KP_5:
      return num_lock ? 0x65 : 0x0C;  // Clear
    case SDL_SCANCODE_KP_6:
      return num_lock ? 0x66 : vk::Right;
    case SDL_SCANCODE_KP_7:
      return num_lock ? 0x67 : vk::Home;
    case SDL_SCANCODE_KP_8:
      return num_lock ? 0x68 : vk::Up;
    case SDL_SCANCODE_KP_9:
      return num_lock ? 0x69 : vk::Prior;
    case SDL_SCANCODE_KP_0:
      return num_lock ? vk::Numpad0 : vk::Insert;
    case SDL_SCANCODE_KP_PERIOD:
      return num_lock ? vk::Decimal : vk::Delete;
    default:
      return 0;
  }
}

}  // namespace

std::uint16_t VirtualKeyFromScancode(int scancode, bool num_lock) {
  // Scancodes name positions, not printed letters, so the key right of Tab gives 'Q' on a French
  // keyboard too, where it types A. SDL numbers the letters in alphabetical order: C is two past A
  // and gives 'A' + 2.
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
    return static_cast<std::uint16_t>('A' + scancode - SDL_SCANCODE_A);
  // SDL puts 0 after 9, so 0 has its own case below; counted on from '1' it would come out as ':'.
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
    return static_cast<std::uint16_t>('1' + scancode - SDL_SCANCODE_1);
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
    return static_cast<std::uint16_t>(vk::F1 + scancode - SDL_SCANCODE_F1);
  if (std::uint16_t key = KeypadKey(scancode, num_lock); key != 0) return key;
  switch (scancode) {
    case SDL_SCANCODE_0:
      return '0';
    case SDL_SCANCODE_RETURN:
      return vk::Return;
    case SDL_SCANCODE_KP_ENTER:
      return vk::Return;
    case SDL_SCANCODE_ESCAPE:
      return vk::Escape;
    case SDL_SCANCODE_BACKSPACE:
      return vk::Back;
    case SDL_SCANCODE_TAB:
      return vk::Tab;
    case SDL_SCANCODE_SPACE:
      return vk::Space;
    case SDL_SCANCODE_CAPSLOCK:
      return vk::Capital;
    case SDL_SCANCODE_SCROLLLOCK:
      return vk::Scroll;
    case SDL_SCANCODE_PAUSE:
      return vk::Pause;
    case SDL_SCANCODE_NUMLOCKCLEAR:
      return vk::NumLock;
    case SDL_SCANCODE_INSERT:
      return vk::Insert;
    case SDL_SCANCODE_DELETE:
      return vk::Delete;
    case SDL_SCANCODE_HOME:
      return vk::Home;
    case SDL_SCANCODE_END:
      return vk::End;
    case SDL_SCANCODE_PAGEUP:
      return vk::Prior;
    case SDL_SCANCODE_PAGEDOWN:
      return vk::Next;
    case SDL_SCANCODE_LEFT:
      return vk::Left;
    case SDL_SCANCODE_RIGHT:
      return vk::Right;
    case SDL_SCANCODE_UP:
      return vk::Up;
    case SDL_SCANCODE_DOWN:
      return vk::Down;
    case SDL_SCANCODE_KP_DIVIDE:
      return vk::Divide;
    case SDL_SCANCODE_KP_MULTIPLY:
      return vk::Multiply;
    case SDL_SCANCODE_KP_MINUS:
      return vk::Subtract;
    case SDL_SCANCODE_KP_PLUS:
      return vk::Add;
    // Left and right modifiers share one code, so the caller cannot tell them apart from the
    // result.
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
      return vk::Shift;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
      return vk::Control;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
      return vk::Menu;
    default:
      return 0;
  }
}
