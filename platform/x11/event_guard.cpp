// SPDX-License-Identifier: MIT
#include "platform/x11/event_guard.h"

#include <X11/Xlibint.h>  // for XESetWireToEvent
#include <X11/Xproto.h>
#undef min  // Xlibint.h's macros
#undef max

#include <array>
#include <bitset>
#include <utility>

namespace {

using WireToEvent = Bool (*)(Display*, XEvent*, xEvent*);

// Xlib's own conversions, by event type, that the guards call first.
std::array<WireToEvent, LASTEvent> converters{};
// Indexed by keycode; X keycodes fit in one byte, so 256 bits cover them.
std::bitset<256> modifier_keys;
// Nonzero also means the guards are installed, which makes a second GuardX11Events call return at
// once.
Window guarded = 0;
Window root = 0;
bool screen_changed = false;
int real_width = 0, real_height = 0;  // as the server last reported them
constexpr const char* kDropMessages[] = {"XdndEnter", "XdndPosition", "XdndLeave",
                                         "XdndDrop",  "XdndStatus",   "XdndFinished"};
std::array<Atom, std::size(kDropMessages)> drop_messages{};

// Each is called with the display locked: it may ask the server nothing. False drops the
// event.
Bool SiftKeyRelease(Display* display, XEvent* event, xEvent* wire) {
  // Xlib's conversion must run first, since it fills the event that the checks read.
  if (converters[KeyRelease](display, event, wire) == 0) return False;
  // The mask keeps the index below 256, past which test() would throw.
  return modifier_keys.test(event->xkey.keycode & 0xFF) ? True : False;
}

Bool SiftClientMessage(Display* display, XEvent* event, xEvent* wire) {
  if (converters[ClientMessage](display, event, wire) == 0) return False;
  // A slot left at None names no message, so it must not match.
  for (Atom drop : drop_messages)
    if (drop != None && event->xclient.message_type == drop) return False;
  return True;
}

Bool SiftConfigure(Display* display, XEvent* event, xEvent* wire) {
  if (converters[ConfigureNotify](display, event, wire) == 0) return False;
  XConfigureEvent& c = event->xconfigure;
  if (c.window == root && !c.send_event) screen_changed = true;
  if (c.window != guarded) return True;
  // Only the size is overwritten: with 800x600 last reported, a synthetic 1000x700 at a new
  // position keeps its position but goes on as 800x600.
  if (c.send_event) {
    c.width = real_width;
    c.height = real_height;
  } else {
    real_width = c.width;
    real_height = c.height;
  }
  return True;
}

// The type is a template argument so that each instance finds its own entry in converters.
template <int kType>
Bool SiftFocus(Display* display, XEvent* event, xEvent* wire) {
  if (converters[kType](display, event, wire) == 0) return False;
  return event->xfocus.send_event ? False : True;
}

// XESetWireToEvent returns the converter it replaces, which the guard then calls.
void Sift(Display* d, int type, WireToEvent guard) {
  converters[static_cast<std::size_t>(type)] = XESetWireToEvent(d, type, guard);
}

}  // namespace

// Everything that needs a server reply is fetched before the guard that uses it is installed,
// because guards run under the display lock.
void GuardX11Events(Display* d, Window window) {
  if (guarded != 0) return;
  guarded = window;
  root = DefaultRootWindow(d);
  XWindowAttributes attributes;
  // Seeds the size for a synthetic ConfigureNotify that arrives before any real one.
  if (XGetWindowAttributes(d, window, &attributes) != 0) {
    real_width = attributes.width;
    real_height = attributes.height;
  }
  // False creates missing atoms, so a client that interns these names later gets the same values.
  XInternAtoms(d, const_cast<char**>(kDropMessages), static_cast<int>(std::size(kDropMessages)),
               False, drop_messages.data());
  if (XModifierKeymap* map = XGetModifierMapping(d); map != nullptr) {
    // The map holds eight modifiers with max_keypermod slots each, 32 entries for 4; zero marks an
    // empty slot.
    for (int i = 0; i < 8 * map->max_keypermod; ++i)
      if (map->modifiermap[i] != 0) modifier_keys.set(map->modifiermap[i]);
    XFreeModifiermap(map);
    Sift(d, KeyRelease, SiftKeyRelease);
  }  // else SDL sees all releases, as it would without the guard
  Sift(d, ClientMessage, SiftClientMessage);
  Sift(d, ConfigureNotify, SiftConfigure);
  Sift(d, FocusIn, SiftFocus<FocusIn>);
  Sift(d, FocusOut, SiftFocus<FocusOut>);
}

// Reading clears the flag, so several changes between two calls give a single true.
bool TakeX11ScreenChange() {
  return std::exchange(screen_changed, false);
}
