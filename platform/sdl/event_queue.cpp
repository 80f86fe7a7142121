// SPDX-License-Identifier: MIT
#include "platform/sdl/event_queue.h"

#include <algorithm>

namespace {
// Sorts arriving events between SDL's own queue and waiting_, through a filter that lives as long
// as the object. Next empties SDL's queue before it touches waiting_, which keeps the order of
// arrival.
constexpr long kSdlQueueMark = 60000;
}  // namespace

TSdlEventQueue::TSdlEventQueue() {
  SDL_SetEventFilter(&Arrived, this);
}

TSdlEventQueue::~TSdlEventQueue() {
  SDL_SetEventFilter(nullptr, nullptr);
}

bool TSdlEventQueue::Next(SDL_Event& e) {
  if (TakeFromSdl(e)) return true;
  SDL_PumpEvents();
  if (TakeFromSdl(e)) return true;
  in_sdl_ = 0;  // its queue is empty, also of what SDL merged away
  if (waiting_.empty()) return false;
  e = waiting_.front();
  waiting_.pop_front();
  return true;
}

bool TSdlEventQueue::Wait(int ms) {
  return SDL_WaitEventTimeout(nullptr, ms) != 0;
}

int SDLCALL TSdlEventQueue::Arrived(void* self, SDL_Event* e) {
  auto* queue = static_cast<TSdlEventQueue*>(self);
  // Once one event waits here, later ones must wait behind it: let into SDL's queue, they would be
  // read first.
  if (!queue->waiting_.empty() || queue->in_sdl_ >= kSdlQueueMark) {
    queue->waiting_.push_back(*e);
    return 0;  // not into SDL's queue
  }
  ++queue->in_sdl_;
  return 1;
}

bool TSdlEventQueue::TakeFromSdl(SDL_Event& e) {
  if (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) <= 0) return false;
  in_sdl_ = std::max(in_sdl_ - 1, 0L);
  return true;
}
