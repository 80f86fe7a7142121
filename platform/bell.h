// SPDX-License-Identifier: MIT
// The system beep, sounded the first way that works: the desktop's sound theme (its
// "bell-window-system" event), the window system's own bell, the terminal's.
#pragma once

#include <cstdint>
#include <functional>

struct TBellWays {
  // Each true when it sounded; an empty one is skipped.
  std::function<bool()> SoundTheme;
  std::function<bool()> WindowSystem;
  std::function<bool()> Terminal;
};

// Tries them in that order until one sounds; false when none did.
bool RingBell(const TBellWays& ways);

// The terminal's bell, where stderr is a terminal; false where it is not.
bool RingTerminalBell();

// When the sound theme is asked to sound: a sound still playing stands for the next bells,
// and after a failure the theme is not tried again for RetryAfterMs, so that a backlog of
// refused clicks rings one bell, not thousands, and costs no time.
class TThemeBellRule {
 public:
  static constexpr std::uint64_t RetryAfterMs = 5000;

  struct Sound {
    std::function<bool()> Playing;  // whether the bell's sound still plays
    std::function<bool()> Play;     // starts it; false when it cannot
  };
  // Whether the bell sounded (or still sounds) at `now_ms`, a steady clock's milliseconds.
  bool Ring(std::uint64_t now_ms, const Sound& sound);

 private:
  std::uint64_t retry_after_ = 0;
};
