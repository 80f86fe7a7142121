// SPDX-License-Identifier: MIT
// Feeds the main form arbitrary sequences of the window system's events, decoded from a
// stream of numbers, and checks after each one that the program's state still holds
// true. Shared by the storm test (seeded random numbers) and the fuzzer (its bytes).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ui/forms.h"

class EventStorm {
 public:
  // `next` gives the numbers events are made of.
  explicit EventStorm(std::function<std::uint32_t()> next);
  ~EventStorm();
  EventStorm(const EventStorm&) = delete;
  EventStorm& operator=(const EventStorm&) = delete;

  // Delivers one event and checks the state; what is broken, or empty when all holds.
  std::string Step();
  // The same for an event that came from elsewhere (a window system's translation).
  std::string Deliver(const TWindowEvent& event);
  // The main form the storm drives.
  TForm& Form();

  long Events() const;
  int Spots() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};
