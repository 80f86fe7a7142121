// SPDX-License-Identifier: MIT
// What one SDL event means to a form: none, one or two of the layer's window events. A pure
// function of the event: it reads nothing of SDL's state, so that a table can test it.
#pragma once

#include <SDL_events.h>

#include <array>

#include "ui/window_event.h"

struct TTranslatedEvents {
  std::array<TWindowEvent, 2> Events{};
  int Count = 0;
  void Add(const TWindowEvent& e) { Events[static_cast<std::size_t>(Count++)] = e; }
  const TWindowEvent* begin() const { return Events.data(); }
  const TWindowEvent* end() const { return Events.data() + Count; }
};

// Keys carry the modifiers of their own event, and Alt+F4 closes the window after its key
// has been delivered. Presses carry the double-click flag (SDL counts presses in a row:
// every second one ends a double click). A Resize carries the size SDL reports; the window
// system delivers the size of the picture it then draws on.
TTranslatedEvents TranslateSdlEvent(const SDL_Event& e);
