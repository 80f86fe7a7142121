// SPDX-License-Identifier: MIT
// One input or window event as a window system delivers it to a form.
#pragma once

#include <cstdint>

#include "ui/controls.h"

struct TWindowEvent {
  enum Kind { MouseDown, MouseUp, KeyDown, Paint, Resize, Move, Close } kind = Paint;
  TMouseButton button = mbLeft;
  TShiftState shift = 0;
  // The pointer in client coordinates (mouse), the new client size (Resize), the client
  // area's origin on the screen (Move).
  int x = 0, y = 0;
  std::uint16_t key = 0;  // a virtual-key code
  friend bool operator==(const TWindowEvent&, const TWindowEvent&) = default;
};
