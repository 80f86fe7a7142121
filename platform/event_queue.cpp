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
    // Where the waiting size is, is kept, so that no push searches the queue.
    const bool size_waiting = has_size_ && size_at_ >= popped_;
    if (event.kind == TWindowEvent::Resize && size_waiting) {
      events_[static_cast<std::size_t>(size_at_ - popped_)] = event;
      return;
    }
    if (event.kind == TWindowEvent::Paint && size_waiting && paint_after_size_) return;
    Append(event);
    return;
  }
  if (IsInput(event.kind)) return;
  // One of each kind is all that matters once the box has gone: a size and a position
  // replace the one before, in its place; a second paint or close adds nothing.
  const auto same = std::find_if(events_.begin(), events_.end(),
                                 [&](const TWindowEvent& e) { return e.kind == event.kind; });
  if (same == events_.end()) {
    Append(event);
  } else if (event.kind == TWindowEvent::Resize || event.kind == TWindowEvent::Move) {
    *same = event;
  }
}

void TEventQueue::Append(const TWindowEvent& event) {
  if (event.kind == TWindowEvent::Resize) {
    has_size_ = true;
    size_at_ = pushed_;
    paint_after_size_ = false;
  } else if (event.kind == TWindowEvent::Paint && has_size_ && size_at_ >= popped_) {
    paint_after_size_ = true;
  }
  events_.push_back(event);
  ++pushed_;
}

bool TEventQueue::Pop(TWindowEvent& event) {
  if (events_.empty()) return false;
  event = events_.front();
  events_.pop_front();
  ++popped_;
  return true;
}
