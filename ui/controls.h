// SPDX-License-Identifier: MIT
// What input events carry: mouse buttons, the state of modifiers and buttons, key codes.
#pragma once

#include <cstdint>

class TObject {
 public:
  virtual ~TObject() = default;
};

enum TMouseButton { mbLeft = 0, mbRight = 1, mbMiddle = 2 };

enum TShiftFlag : unsigned {
  ssShift = 1,
  ssAlt = 2,
  ssCtrl = 4,
  ssLeft = 8,
  ssRight = 16,
  ssMiddle = 32,
  ssDouble = 64,  // the second press of a double click
};
using TShiftState = unsigned;  // a set of TShiftFlag bits
