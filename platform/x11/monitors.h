// SPDX-License-Identifier: MIT
// Which monitor a window opens on.
#pragma once

#include <span>

#include "ui/graphics.h"

// The monitor holding the point (the first that does), else the first; empty when there
// is none.
inline TRect MonitorUnder(std::span<const TRect> monitors, TPoint p) {
  for (const TRect& m : monitors)
    if (p.X >= m.Left && p.X < m.Right && p.Y >= m.Top && p.Y < m.Bottom) return m;
  return monitors.empty() ? TRect{} : monitors.front();
}
