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

// Key codes of the Windows virtual-key table, which the program's handlers speak.
namespace vk {
inline constexpr std::uint16_t Back = 0x08, Tab = 0x09, Return = 0x0D, Shift = 0x10, Control = 0x11,
                               Menu = 0x12, Pause = 0x13, Capital = 0x14, Escape = 0x1B,
                               Space = 0x20, Prior = 0x21, Next = 0x22, End = 0x23, Home = 0x24,
                               Left = 0x25, Up = 0x26, Right = 0x27, Down = 0x28, Insert = 0x2D,
                               Delete = 0x2E, Numpad0 = 0x60, Multiply = 0x6A, Add = 0x6B,
                               Subtract = 0x6D, Decimal = 0x6E, Divide = 0x6F, F1 = 0x70,
                               NumLock = 0x90, Scroll = 0x91;
}  // namespace vk
