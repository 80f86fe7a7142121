// SPDX-License-Identifier: MIT
#include "platform/event_queue.h"

#include <algorithm>

namespace {

bool IsInput(TWindowEvent::Kind kind) {
  return kind == TWindowEvent::MouseDown || kind == TWindowEvent::MouseUp ||
         kind == TWindowEvent::KeyDown;
}

}  // namespace

void TEventQueue::Push(const TWindowEvent& event) {
  if (!held_) {
    // A backlog of sizes (a compositor resizing on and on) is drawn at the newest only: a
    // size replaces the one still waiting, in its place, and a paint after it adds nothing.
    if (event.kind == TWindowEvent::Resize || event.kind == TWindowEvent::Paint) {
      const auto size = std::find_if(events_.rbegin(), events_.rend(), [](const TWindowEvent& e) {
        return e.kind == TWindowEvent::Resize;
      });
      if (size != events_.rend()) {
        if (event.kind == TWindowEvent::Resize) {
          *size = event;
          return;
        }
        if (std::any_of(events_.rbegin(), size,
                        [](const TWindowEvent& e) { return e.kind == TWindowEvent::Paint; }))
          return;
      }
    }
    events_.push_back(event);
    return;
  }
  if (IsInput(event.kind)) return;
  // One of each kind is all that matters once the box has gone: a size and a position
  // replace the one before, in its place; a second paint or close adds nothing.
  const auto same = std::find_if(events_.begin(), events_.end(),
                                 [&](const TWindowEvent& e) { return e.kind == event.kind; });
  if (same == events_.end()) {
    events_.push_back(event);
  } else if (event.kind == TWindowEvent::Resize || event.kind == TWindowEvent::Move) {
    *same = event;
  }
}

bool TEventQueue::Pop(TWindowEvent& event) {
  if (events_.empty()) return false;
  event = events_.front();
  events_.pop_front();
  return true;
}
