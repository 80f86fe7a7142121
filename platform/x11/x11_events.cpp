// SPDX-License-Identifier: MIT
#include "platform/x11/x11_events.h"

#include <string_view>

#include "platform/key_names.h"
#include "ui/virtual_keys.h"

namespace {

// Translates one X event of the window into at most three window events, reading modifiers and key
// names from the keyboard passed in. TranslateX11Event drops events of other windows, then handles
// each type by itself. The state carries the last size and the row of presses between calls, so
// events must come in the order they arrived.
TShiftState Modifiers(unsigned state, const TX11Keyboard& keyboard) {
  TShiftState shift = 0;
  if (state & ShiftMask) shift |= ssShift;
  if (state & keyboard.alt) shift |= ssAlt;
  if (state & ControlMask) shift |= ssCtrl;
  return shift;
}

// On false, both outputs are left as they were.
bool MouseButton(unsigned x_button, TMouseButton& button, TShiftState& held) {
  switch (x_button) {
    case Button1:
      button = mbLeft;
      held = ssLeft;
      return true;
    case Button2:
      button = mbMiddle;
      held = ssMiddle;
      return true;
    case Button3:
      button = mbRight;
      held = ssRight;
      return true;
    default:  // the wheel and extra buttons
      return false;
  }
}

// The view points into the array passed, which must outlive it; a name of four ends at the array's
// size.
std::string_view KeyName(const std::array<char, 4>& name) {
  std::size_t length = 0;
  while (length < name.size() && name[length] != '\0') ++length;
  return {name.data(), length};
}

}  // namespace

TX11Translated TranslateX11Event(const XEvent& e, const TX11Keyboard& keyboard,
                                 TX11InputState& state) {
  TX11Translated out;
  if (e.xany.window != state.window) return out;
  TMouseButton button = mbLeft;
  TShiftState held = 0;
  switch (e.type) {
    case ButtonPress:
      if (e.xbutton.send_event || !MouseButton(e.xbutton.button, button, held)) break;
      if (state.presses.Press(button, static_cast<std::uint32_t>(e.xbutton.time), e.xbutton.x,
                              e.xbutton.y))
        held |= ssDouble;
      // X reports the state from before the press, so the button's own flag is added from `held`.
      out.Add({.kind = TWindowEvent::MouseDown,
               .button = button,
               .shift = static_cast<TShiftState>(held | Modifiers(e.xbutton.state, keyboard)),
               .x = e.xbutton.x,
               .y = e.xbutton.y});
      break;
    case ButtonRelease:
      if (e.xbutton.send_event || !MouseButton(e.xbutton.button, button, held)) break;
      out.Add({.kind = TWindowEvent::MouseUp,
               .button = button,
               .shift = Modifiers(e.xbutton.state, keyboard),
               .x = e.xbutton.x,
               .y = e.xbutton.y});
      break;
    case KeyPress: {
      if (e.xkey.send_event) break;
      // The mask keeps the index inside the 256 names.
      const std::uint16_t key = VirtualKeyFromKeyName(
          KeyName(keyboard.names[e.xkey.keycode & 0xFF]), (e.xkey.state & keyboard.num_lock) != 0);
      const TShiftState shift = Modifiers(e.xkey.state, keyboard);
      out.Add({.kind = TWindowEvent::KeyDown, .shift = shift, .key = key});
      break;
    }
    // Three exposures count down 2, 1, 0, and give one Paint.
    case Expose:
      // The last of a series: the form paints once for all of them.
      if (e.xexpose.count == 0) out.Add({.kind = TWindowEvent::Paint});
      break;
    case ConfigureNotify: {
      const XConfigureEvent& c = e.xconfigure;
      // A move at the same size gives Move alone; from 800x600 to 1024x768 gives Resize, Paint,
      // Move. The size is stored so that a repeat of it adds no second Resize.
      if (!c.send_event && (c.width != state.width || c.height != state.height)) {
        state.width = c.width;
        state.height = c.height;
        // The window is then painted anew.
        out.Add({.kind = TWindowEvent::Resize, .x = c.width, .y = c.height});
        out.Add({.kind = TWindowEvent::Paint});
      }
      out.Add({.kind = TWindowEvent::Move, .x = c.x, .y = c.y});
      break;
    }
    // Format 32 means the data is read as longs. The test for None keeps a message of zeros from
    // matching an atom not yet set.
    case ClientMessage:
      // X names no sender: a close from any client closes the window, as it closes any X
      // program.
      if (e.xclient.message_type == state.wm_protocols && e.xclient.format == 32 &&
          static_cast<Atom>(e.xclient.data.l[0]) == state.wm_delete_window &&
          state.wm_delete_window != None)
        out.Add({.kind = TWindowEvent::Close});
      break;
    default:
      break;
  }
  return out;
}
