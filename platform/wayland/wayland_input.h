// SPDX-License-Identifier: MIT
// What the compositor's input means to a form, as functions of what it sent and of the
// state passed in, which touch no connection, so that tables can test them: the pointer in
// device pixels, buttons, the keyboard through the compositor's keymap, and key repeat,
// which on Wayland the client does itself.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/press_row.h"
#include "ui/window_event.h"

// A surface coordinate (wl_fixed_t, 1/256 of a point) in device pixels at a scale of
// scale120/120: rounded to the nearest pixel, halves away from zero.
int DevicePixel(std::int32_t fixed, int scale120);

// The pointer over one window.
struct TWaylandPointer {
  std::int32_t x = 0, y = 0;  // the last position, in surface coordinates (wl_fixed_t)
  TShiftState held = 0;       // the buttons down
  TPressRow presses{};
};

// A button (a Linux input code) pressed or released at the pointer's last position, at a
// scale of scale120/120; nothing for the wheel and extra buttons. A button goes at the
// position of its own event, as a click made while the program was busy lands where it was
// made.
std::optional<TWindowEvent> TranslateWaylandButton(std::uint32_t code, bool pressed,
                                                   std::uint32_t time_ms, TShiftState modifiers,
                                                   int scale120, TWaylandPointer& pointer);

struct TWaylandToplevel;

// Touch, which a form takes as the mouse's left button: pressed and released where a finger
// lifts, each finger a touch of its own. A touch held for at least kLongPressMs, never
// farther than kLongPressReach from where it began, is the right button instead, as a long
// press is the secondary click on touch screens elsewhere.
class TWaylandTouches {
 public:
  static constexpr std::uint32_t kLongPressMs = 1000;
  static constexpr std::int32_t kLongPressReach = 8 * 256;  // 8 points, as wl_fixed_t
  // More fingers than a hand has are a compositor's slip: the touches beyond are dropped.
  static constexpr std::size_t kMostTouches = 16;

  struct Lift {
    TWaylandToplevel* window;
    std::uint32_t button;  // BTN_LEFT or BTN_RIGHT
    std::int32_t x, y;     // where it lifted, in surface coordinates
  };
  void Down(std::int32_t id, TWaylandToplevel* window, std::uint32_t time_ms, std::int32_t x,
            std::int32_t y);
  void Motion(std::int32_t id, std::int32_t x, std::int32_t y);
  // The touch of this id, lifted: what it is to the window it began on.
  std::optional<Lift> Up(std::int32_t id, std::uint32_t time_ms);
  // Every touch not yet lifted is dropped: the compositor took them for a gesture of its own.
  void Cancel() { count_ = 0; }
  // The window is going: its touches go with it.
  void Forget(const TWaylandToplevel* window);
  std::size_t Count() const { return count_; }

 private:
  struct Touch {
    std::int32_t id;
    TWaylandToplevel* window;
    std::uint32_t down_ms;
    std::int32_t x0, y0, x, y;
    bool strayed;  // beyond the long press's reach at some time
  };
  Touch* Find(std::int32_t id);
  Touch touches_[kMostTouches]{};
  std::size_t count_ = 0;
};

// The keyboard as the compositor last described it: its keymap, and the state of its
// modifiers and locks.
class TWaylandKeyboard {
 public:
  TWaylandKeyboard();
  ~TWaylandKeyboard();
  TWaylandKeyboard(const TWaylandKeyboard&) = delete;
  TWaylandKeyboard& operator=(const TWaylandKeyboard&) = delete;

  // Takes a keymap in xkb's text form in place of the one before; false, with no keymap
  // until the next, where it is none (the keys then do nothing).
  bool Load(std::string_view text);
  // Takes a keymap of xkb's rules, layout and variant (for tests; empty: the defaults).
  bool LoadNames(const char* layout, const char* variant = "");
  // No keymap from now on: the keys do nothing until the next.
  void Clear();
  bool Loaded() const;
  // The modifiers and group as the compositor reports them.
  void Modifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
                 std::uint32_t group);
  // The key down of this evdev code (as wl_keyboard sends it) by its place on the keyboard,
  // with the modifiers held now. Nothing where no keymap knows the code.
  std::optional<TWindowEvent> Key(std::uint32_t code) const;
  // Whether the keymap lets this key repeat.
  bool Repeats(std::uint32_t code) const;
  // Shift, Ctrl and Alt as held now.
  TShiftState Shift() const;

 private:
  struct Xkb;
  std::unique_ptr<Xkb> xkb_;
};

// Key repeat as wl_keyboard.repeat_info asks: the last key pressed that repeats, after
// `delay` ms, then `rate` times a second, until it is released or the focus goes.
class TKeyRepeat {
 public:
  // A rate of 0 repeats nothing. Negative values are taken as 0.
  void Set(std::int32_t rate, std::int32_t delay);
  void Press(std::uint32_t code, std::uint64_t now_ms);
  void Release(std::uint32_t code);
  void Stop() { due_ = 0; }
  // The time of the next repeat, 0 where none is due.
  std::uint64_t Due() const { return due_; }
  // Whether a repeat is due by now; takes it, and sets the next. Repeats missed while the
  // program was busy are not made up: one comes, and the next a period later.
  bool Take(std::uint64_t now_ms, std::uint32_t& code);

 private:
  std::int32_t rate_ = 25, delay_ = 600;  // what compositors default to
  std::uint32_t code_ = 0;
  std::uint64_t due_ = 0;
};
