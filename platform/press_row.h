// SPDX-License-Identifier: MIT
// Double clicks as both window systems count them: every second left press of a row, each
// within 500 ms and 32 pixels of the one before. A press of another button ends the row, as
// a double click is two clicks of one button.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "ui/controls.h"

inline constexpr std::uint32_t kDoubleClickMs = 500;
inline constexpr int kDoubleClickPixels = 32;

struct TPressRow {
  std::uint32_t time = 0;  // of the last left press, in the window system's milliseconds
  int x = 0, y = 0;
  int presses = 0;

  // Counts a press of `button`; true where it is a double click.
  bool Press(TMouseButton button, std::uint32_t at, int px, int py) {
    if (button != mbLeft) {
      presses = 0;
      return false;
    }
    const bool in_row = presses > 0 && at - time < kDoubleClickMs &&
                        std::abs(px - x) <= kDoubleClickPixels &&
                        std::abs(py - y) <= kDoubleClickPixels;
    presses = in_row ? presses + 1 : 1;
    time = at;
    x = px;
    y = py;
    return presses % 2 == 0;
  }
};
