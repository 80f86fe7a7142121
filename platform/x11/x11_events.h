// SPDX-License-Identifier: MIT
// What one X event of the program's window means to a form: none, one or two of the layer's
// window events. A function of the event and of the state passed in, which reads nothing of
// the display, so that a table can test it.
#pragma once

#include <X11/Xlib.h>

#include <array>
#include <cstdint>
#include <string>

#include "platform/press_row.h"
#include "ui/window_event.h"

// The keyboard as the server last described it.
struct TX11Keyboard {
  // XKB's name of each keycode's key ("AE01"), empty where it has none.
  std::array<std::array<char, 4>, 256> names{};
  unsigned alt = Mod1Mask;       // the modifiers that Alt sets
  unsigned num_lock = Mod2Mask;  // and Num Lock
};

// What the translation remembers from one event to the next.
struct TX11InputState {
  Window window = 0;
  Atom wm_protocols = None, wm_delete_window = None;
  int width = 0, height = 0;  // the window's size as the server last reported it
  TPressRow presses{};        // the left presses, for double clicks
};

struct TX11Translated {
  std::array<TWindowEvent, 3> Events{};  // at most: a new size, its paint, the position
  int Count = 0;
  void Add(const TWindowEvent& e) { Events[static_cast<std::size_t>(Count++)] = e; }
  const TWindowEvent* begin() const { return Events.data(); }
  const TWindowEvent* end() const { return Events.data() + Count; }
};

// Input and focus sent by another client (send_event set) is dropped: only the server speaks
// for the user. A size sent by another client is no size; its position stands (window
// managers send one). Keys carry the modifiers of their own event; every second left press of a row
// within 500 ms and 32 pixels is a double click. Move carries the event's coordinates, which are
// the screen's only where a window manager sent them or no window manager framed the window.
TX11Translated TranslateX11Event(const XEvent& e, const TX11Keyboard& keyboard,
                                 TX11InputState& state);
