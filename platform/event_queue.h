// SPDX-License-Identifier: MIT
// A window's events as they came, waiting for the loop: what every platform routes a
// window's translated events into. A size replaces one still waiting, in its place, and a
// paint after a waiting size adds nothing where one waits already: a backlog of sizes is
// drawn once, at the newest. While an error box is up over the window (Hold), the
// window takes no input, as a disabled window: its mouse and key events are dropped, not
// kept for later; of the rest only what still matters once the box has gone is kept: the
// newest size and position, one paint, one close. So the queue is bounded whatever
// another client sends while the box is up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "ui/window_event.h"

class TEventQueue {
 public:
  void Push(const TWindowEvent& event);
  // The oldest event; false when none is waiting.
  bool Pop(TWindowEvent& event);
  bool Empty() const { return events_.empty(); }
  std::size_t Size() const { return events_.size(); }
  void Clear() {
    events_.clear();
    popped_ = pushed_;
  }

  // Whether a box is up over the window.
  void Hold(bool held) { held_ = held; }
  bool Held() const { return held_; }

 private:
  void Append(const TWindowEvent& event);

  std::deque<TWindowEvent> events_;
  bool held_ = false;
  // Events counted as they are pushed and popped: the last size pushed is the `size_at_`th,
  // waiting while not popped yet.
  std::uint64_t pushed_ = 0, popped_ = 0, size_at_ = 0;
  bool has_size_ = false, paint_after_size_ = false;
};
