// SPDX-License-Identifier: MIT
// SDL's events in the order they came, none lost. SDL keeps at most 65,535 queued and drops
// the rest silently, and a backlog (clicks made while the program was stopped or busy) may
// hold more: past a mark, the events that SDL reads wait in a queue of the program's own,
// until SDL's own has been read empty.
#pragma once

#include <SDL.h>

#include <deque>

class TSdlEventQueue {
 public:
  TSdlEventQueue();
  ~TSdlEventQueue();
  TSdlEventQueue(const TSdlEventQueue&) = delete;
  TSdlEventQueue& operator=(const TSdlEventQueue&) = delete;

  // The next event already queued, reading what the window system has sent when the queues
  // are empty; false when there is none.
  bool Next(SDL_Event& e);
  // Waits for an event, when Next has found none, for at most `ms` milliseconds (-1: with no
  // end), leaving it queued; false when none came by then, or when SDL cannot wait.
  bool Wait(int ms = -1);

 private:
  static int SDLCALL Arrived(void* self, SDL_Event* e);
  bool TakeFromSdl(SDL_Event& e);

  std::deque<SDL_Event> waiting_;
  long in_sdl_ = 0;  // at most; SDL merges some
};
