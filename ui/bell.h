// SPDX-License-Identifier: MIT
// The system beep, sounded the first way that works: the desktop's sound theme (its
// "bell-window-system" event), the window system's own bell, the terminal's.
#pragma once

#include <functional>

struct TBellWays {
  // Each true when it sounded; an empty one is skipped.
  std::function<bool()> SoundTheme;
  std::function<bool()> WindowSystem;
  std::function<bool()> Terminal;
};

// Tries them in that order until one sounds; false when none did.
bool RingBell(const TBellWays& ways);
