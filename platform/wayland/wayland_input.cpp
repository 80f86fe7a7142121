// SPDX-License-Identifier: MIT
#include "platform/wayland/wayland_input.h"

#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdarg>
#include <string>

#include "platform/key_names.h"
#include "ui/virtual_keys.h"

int DevicePixel(std::int32_t fixed, int scale120) {
  const long long scaled = static_cast<long long>(fixed) * scale120;
  constexpr long long unit = 256LL * 120;
  const long long half = unit / 2;
  return static_cast<int>(scaled >= 0 ? (scaled + half) / unit : -((-scaled + half) / unit));
}

std::optional<TWindowEvent> TranslateWaylandButton(std::uint32_t code, bool pressed,
                                                   std::uint32_t time_ms, TShiftState modifiers,
                                                   int scale120, TWaylandPointer& pointer) {
  TMouseButton button = mbLeft;
  TShiftState flag = 0;
  switch (code) {
    case BTN_LEFT:
      button = mbLeft;
      flag = ssLeft;
      break;
    case BTN_MIDDLE:
      button = mbMiddle;
      flag = ssMiddle;
      break;
    case BTN_RIGHT:
      button = mbRight;
      flag = ssRight;
      break;
    default:
      return std::nullopt;
  }
  const int x = DevicePixel(pointer.x, scale120), y = DevicePixel(pointer.y, scale120);
  if (!pressed) {
    pointer.held &= ~flag;
    return TWindowEvent{
        .kind = TWindowEvent::MouseUp, .button = button, .shift = modifiers, .x = x, .y = y};
  }
  pointer.held |= flag;
  TShiftState shift = flag | modifiers;
  if (pointer.presses.Press(button, time_ms, x, y)) shift |= ssDouble;
  return TWindowEvent{
      .kind = TWindowEvent::MouseDown, .button = button, .shift = shift, .x = x, .y = y};
}

TWaylandTouches::Touch* TWaylandTouches::Find(std::int32_t id) {
  for (std::size_t i = 0; i < count_; ++i)
    if (touches_[i].id == id) return &touches_[i];
  return nullptr;
}

void TWaylandTouches::Down(std::int32_t id, TWaylandToplevel* window, std::uint32_t time_ms,
                           std::int32_t x, std::int32_t y) {
  Touch* t = Find(id);  // an id still down begins anew
  if (t == nullptr) {
    if (count_ == kMostTouches) return;
    t = &touches_[count_++];
  }
  *t = {.id = id,
        .window = window,
        .down_ms = time_ms,
        .x0 = x,
        .y0 = y,
        .x = x,
        .y = y,
        .strayed = false};
}

void TWaylandTouches::Motion(std::int32_t id, std::int32_t x, std::int32_t y) {
  Touch* t = Find(id);
  if (t == nullptr) return;
  t->x = x;
  t->y = y;
  const long long dx = static_cast<long long>(x) - t->x0, dy = static_cast<long long>(y) - t->y0;
  if (dx * dx + dy * dy > static_cast<long long>(kLongPressReach) * kLongPressReach)
    t->strayed = true;
}

std::optional<TWaylandTouches::Lift> TWaylandTouches::Up(std::int32_t id, std::uint32_t time_ms) {
  Touch* t = Find(id);
  if (t == nullptr) return std::nullopt;
  // The compositor's clock, which wraps: the time held is the difference, modulo 2^32.
  const bool long_press = !t->strayed && time_ms - t->down_ms >= kLongPressMs;
  const Lift lift{t->window, long_press ? std::uint32_t{BTN_RIGHT} : std::uint32_t{BTN_LEFT}, t->x,
                  t->y};
  *t = touches_[--count_];
  if (lift.window == nullptr) return std::nullopt;
  return lift;
}

void TWaylandTouches::Forget(const TWaylandToplevel* window) {
  for (std::size_t i = 0; i < count_;)
    if (touches_[i].window == window)
      touches_[i] = touches_[--count_];
    else
      ++i;
}

namespace {
void Quiet(xkb_context*, xkb_log_level, const char*, va_list) {}
}  // namespace

// The keys a form acts on, by the symbol they type: digits, letters, the keypad's digits,
// function keys and a few others; 0 for the rest.
std::uint16_t KeyOfSymbol(xkb_keysym_t sym) {
  if (sym >= XKB_KEY_0 && sym <= XKB_KEY_9)
    return static_cast<std::uint16_t>('0' + sym - XKB_KEY_0);
  if (sym >= XKB_KEY_a && sym <= XKB_KEY_z)
    return static_cast<std::uint16_t>('A' + sym - XKB_KEY_a);
  if (sym >= XKB_KEY_A && sym <= XKB_KEY_Z)
    return static_cast<std::uint16_t>('A' + sym - XKB_KEY_A);
  if (sym >= XKB_KEY_KP_0 && sym <= XKB_KEY_KP_9)
    return static_cast<std::uint16_t>(VK_NUMPAD0 + sym - XKB_KEY_KP_0);
  if (sym >= XKB_KEY_F1 && sym <= XKB_KEY_F12)
    return static_cast<std::uint16_t>(VK_F1 + sym - XKB_KEY_F1);
  switch (sym) {
    case XKB_KEY_Return:
    case XKB_KEY_KP_Enter:
      return VK_RETURN;
    case XKB_KEY_Escape:
      return VK_ESCAPE;
    case XKB_KEY_space:
      return VK_SPACE;
    default:
      return 0;
  }
}

struct TWaylandKeyboard::Xkb {
  xkb_context* context = nullptr;
  xkb_keymap* keymap = nullptr;
  xkb_state* state = nullptr;
  ~Xkb() {
    Drop();
    if (context != nullptr) xkb_context_unref(context);
  }
  void Drop() {
    if (state != nullptr) xkb_state_unref(state);
    if (keymap != nullptr) xkb_keymap_unref(keymap);
    state = nullptr;
    keymap = nullptr;
  }
  bool Take(xkb_keymap* map) {
    Drop();
    if (map == nullptr) return false;
    state = xkb_state_new(map);
    if (state == nullptr) {
      xkb_keymap_unref(map);
      return false;
    }
    keymap = map;
    return true;
  }
  bool Active(const char* modifier) const {
    return state != nullptr &&
           xkb_state_mod_name_is_active(state, modifier, XKB_STATE_MODS_EFFECTIVE) > 0;
  }
};

TWaylandKeyboard::TWaylandKeyboard() : xkb_(std::make_unique<Xkb>()) {
  // No include paths of the environment's: the keymap comes whole from the compositor.
  xkb_->context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
  // A keymap that does not compile is no keymap, said in no lines of xkb's own.
  if (xkb_->context != nullptr) xkb_context_set_log_fn(xkb_->context, Quiet);
}

TWaylandKeyboard::~TWaylandKeyboard() = default;

bool TWaylandKeyboard::Load(std::string_view text) {
  if (xkb_->context == nullptr) return false;
  // The text ends at its first NUL, which the compositor sends within the size it gives.
  const std::string keymap(text.substr(0, text.find('\0')));
  return xkb_->Take(xkb_keymap_new_from_string(
      xkb_->context, keymap.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS));
}

bool TWaylandKeyboard::LoadNames(const char* layout, const char* variant) {
  if (xkb_->context == nullptr) return false;
  const xkb_rule_names names{
      .rules = nullptr, .model = nullptr, .layout = layout, .variant = variant, .options = nullptr};
  return xkb_->Take(xkb_keymap_new_from_names(xkb_->context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
}

bool TWaylandKeyboard::Loaded() const {
  return xkb_->state != nullptr;
}

void TWaylandKeyboard::Modifiers(std::uint32_t depressed, std::uint32_t latched,
                                 std::uint32_t locked, std::uint32_t group) {
  if (xkb_->state != nullptr)
    xkb_state_update_mask(xkb_->state, depressed, latched, locked, 0, 0, group);
}

TShiftState TWaylandKeyboard::Shift() const {
  TShiftState shift = 0;
  if (xkb_->Active(XKB_MOD_NAME_SHIFT)) shift |= ssShift;
  if (xkb_->Active(XKB_MOD_NAME_ALT)) shift |= ssAlt;
  if (xkb_->Active(XKB_MOD_NAME_CTRL)) shift |= ssCtrl;
  return shift;
}

std::optional<TWindowEvent> TWaylandKeyboard::Key(std::uint32_t code) const {
  if (xkb_->keymap == nullptr) return std::nullopt;
  // xkb counts evdev's codes from 8, as X does.
  const xkb_keycode_t keycode = code + 8;
  if (keycode < xkb_keymap_min_keycode(xkb_->keymap) ||
      keycode > xkb_keymap_max_keycode(xkb_->keymap))
    return std::nullopt;
  const char* name = xkb_keymap_key_get_name(xkb_->keymap, keycode);
  if (name == nullptr) return std::nullopt;
  std::uint16_t key = VirtualKeyFromKeyName(name, xkb_->Active(XKB_MOD_NAME_NUM));
  // A virtual keyboard (an on-screen one, a remote desktop, wtype) names its keys as it
  // likes, by no place: such a key is what it types.
  if (key == 0) key = KeyOfSymbol(xkb_state_key_get_one_sym(xkb_->state, keycode));
  return TWindowEvent{.kind = TWindowEvent::KeyDown, .shift = Shift(), .key = key};
}

bool TWaylandKeyboard::Repeats(std::uint32_t code) const {
  return xkb_->keymap != nullptr && xkb_keymap_key_repeats(xkb_->keymap, code + 8) != 0;
}

void TKeyRepeat::Set(std::int32_t rate, std::int32_t delay) {
  rate_ = rate > 0 ? rate : 0;
  delay_ = delay > 0 ? delay : 0;
  if (rate_ == 0) due_ = 0;
}

void TKeyRepeat::Press(std::uint32_t code, std::uint64_t now_ms) {
  code_ = code;
  // At least a millisecond, so that a delay of 0 cannot repeat without end within one turn.
  due_ = rate_ > 0 ? now_ms + static_cast<std::uint64_t>(delay_ > 0 ? delay_ : 1) : 0;
}

void TKeyRepeat::Release(std::uint32_t code) {
  if (code == code_) due_ = 0;
}

bool TKeyRepeat::Take(std::uint64_t now_ms, std::uint32_t& code) {
  if (due_ == 0 || now_ms < due_) return false;
  code = code_;
  const std::uint64_t period = rate_ >= 1000 ? 1 : 1000 / static_cast<std::uint64_t>(rate_);
  due_ = now_ms + period;
  return true;
}
