// SPDX-License-Identifier: MIT
#include "platform/wayland/wayland_input.h"

#include <dlfcn.h>
#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cstdarg>
#include <string>
#include <vector>

#include "platform/key_names.h"
#include "ui/virtual_keys.h"

// Turns raw pointer and keyboard input into window events in device pixels and virtual keys, and
// times the repeats of a held key. A button is placed by scaling the position stored in the
// caller's TWaylandPointer, whose held buttons and row of presses it also updates. A key needs a
// keymap first: loading one makes a fresh xkb state, Modifiers keeps that state current, and Key
// and Shift read it. The repeat timer knows no keymap and no clock: it keeps one code and one due
// time, and the caller passes in the time.
int DevicePixel(std::int32_t fixed, int scale120) {
  const long long scaled = static_cast<long long>(fixed) * scale120;
  constexpr long long unit = 256LL * 120;
  const long long half = unit / 2;
  // Division truncates toward zero, so a negative value is rounded as a positive one and negated.
  // At scale 120, 128 gives (15360 + 15360) / 30720 = 1 and -128 gives -1; at 180, 2560 (10
  // points) gives 15.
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

// The keys a form acts on, by the symbol they type: digits, letters, the keypad's digits,
// function keys and a few others; 0 for the rest.
std::uint16_t KeyOfSymbol(xkb_keysym_t sym) {
  if (sym >= XKB_KEY_0 && sym <= XKB_KEY_9)
    return static_cast<std::uint16_t>('0' + sym - XKB_KEY_0);
  // Small and capital letters give the same key, so Shift or Caps Lock does not change it: both c
  // and C give 'C'.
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

// libxkbcommon, loaded to compile a keymap and let go of once the keymap's table is made:
// between keymaps the program needs neither the library nor the compiled keymap, some 600 kB.
class XkbLibrary {
 public:
  XkbLibrary() : handle_(dlopen("libxkbcommon.so.0", RTLD_NOW | RTLD_LOCAL)) {
    if (handle_ == nullptr) return;
    ok_ = Get(context_new, "xkb_context_new") && Get(context_unref, "xkb_context_unref") &&
          Get(set_log_fn, "xkb_context_set_log_fn") &&
          Get(from_string, "xkb_keymap_new_from_string") &&
          Get(from_names, "xkb_keymap_new_from_names") && Get(keymap_unref, "xkb_keymap_unref") &&
          Get(min_keycode, "xkb_keymap_min_keycode") &&
          Get(max_keycode, "xkb_keymap_max_keycode") && Get(key_name, "xkb_keymap_key_get_name") &&
          Get(key_repeats, "xkb_keymap_key_repeats") &&
          Get(layouts_for_key, "xkb_keymap_num_layouts_for_key") &&
          Get(syms_by_level, "xkb_keymap_key_get_syms_by_level") &&
          Get(mod_index, "xkb_keymap_mod_get_index");
  }
  ~XkbLibrary() {
    if (handle_ != nullptr) dlclose(handle_);
  }
  XkbLibrary(const XkbLibrary&) = delete;
  XkbLibrary& operator=(const XkbLibrary&) = delete;
  bool Ok() const { return ok_; }

  decltype(&xkb_context_new) context_new = nullptr;
  decltype(&xkb_context_unref) context_unref = nullptr;
  decltype(&xkb_context_set_log_fn) set_log_fn = nullptr;
  decltype(&xkb_keymap_new_from_string) from_string = nullptr;
  decltype(&xkb_keymap_new_from_names) from_names = nullptr;
  decltype(&xkb_keymap_unref) keymap_unref = nullptr;
  decltype(&xkb_keymap_min_keycode) min_keycode = nullptr;
  decltype(&xkb_keymap_max_keycode) max_keycode = nullptr;
  decltype(&xkb_keymap_key_get_name) key_name = nullptr;
  decltype(&xkb_keymap_key_repeats) key_repeats = nullptr;
  decltype(&xkb_keymap_num_layouts_for_key) layouts_for_key = nullptr;
  decltype(&xkb_keymap_key_get_syms_by_level) syms_by_level = nullptr;
  decltype(&xkb_keymap_mod_get_index) mod_index = nullptr;

 private:
  template <class F>
  bool Get(F& f, const char* name) {
    f = reinterpret_cast<F>(dlsym(handle_, name));
    return f != nullptr;
  }
  void* handle_;
  bool ok_ = false;
};

}  // namespace

// What the program keeps of a keymap: each key's name, the symbol of its first level in
// each layout, whether it repeats; and the modifiers' masks.
struct TWaylandKeyboard::Xkb {
  struct Key {
    std::string name;
    std::vector<xkb_keysym_t> syms;  // by layout
    bool repeats = false;
  };
  bool loaded = false;
  xkb_keycode_t min = 0;
  std::vector<Key> keys;
  std::uint32_t shift = 0, ctrl = 0, alt = 0, num = 0;  // masks
  std::uint32_t mods = 0, group = 0;                    // as the compositor said them

  // Makes the table of a compiled keymap, with the library that compiled it.
  void Take(const XkbLibrary& x, xkb_keymap* map) {
    *this = {};
    if (map == nullptr) return;
    min = x.min_keycode(map);
    // wl_keyboard sends evdev's codes, none beyond KEY_MAX: a keymap's keys beyond it can
    // never be pressed, however many it declares.
    const xkb_keycode_t max = std::min<xkb_keycode_t>(x.max_keycode(map), KEY_MAX + 8);
    for (xkb_keycode_t code = min; code <= max && code >= min; ++code) {
      Key key;
      if (const char* name = x.key_name(map, code)) key.name = name;
      key.repeats = x.key_repeats(map, code) != 0;
      for (xkb_layout_index_t l = 0; l < x.layouts_for_key(map, code); ++l) {
        const xkb_keysym_t* syms = nullptr;
        key.syms.push_back(x.syms_by_level(map, code, l, 0, &syms) > 0 ? syms[0] : 0);
      }
      keys.push_back(std::move(key));
    }
    const auto mask = [&](const char* name) {
      const xkb_mod_index_t i = x.mod_index(map, name);
      return i < 32 ? 1u << i : 0u;
    };
    shift = mask(XKB_MOD_NAME_SHIFT);
    ctrl = mask(XKB_MOD_NAME_CTRL);
    alt = mask(XKB_MOD_NAME_ALT);
    num = mask(XKB_MOD_NAME_NUM);
    loaded = true;
    x.keymap_unref(map);
  }
  const Key* Of(std::uint32_t code) const {
    // xkb counts evdev's codes from 8, as X does.
    const std::uint64_t keycode = static_cast<std::uint64_t>(code) + 8;
    if (!loaded || keycode < min || keycode - min >= keys.size()) return nullptr;
    return &keys[static_cast<std::size_t>(keycode - min)];
  }
};

TWaylandKeyboard::TWaylandKeyboard() : xkb_(std::make_unique<Xkb>()) {}

// Defined here, where Xkb is complete, as the unique_ptr needs to delete it.
TWaylandKeyboard::~TWaylandKeyboard() = default;

namespace {

// Whether every number the keymap's keycodes section gives (its minimum, maximum and each
// key's code) is one a key can have: libxkbcommon makes room for every code up to the
// largest and aborts where that is beyond what it can count, so such a keymap is refused
// before it is compiled. wl_keyboard's codes are evdev's, below KEY_MAX.
bool KeycodesWithinReach(std::string_view text) {
  const std::size_t section = text.find("xkb_keycodes");
  if (section == std::string_view::npos) return true;
  const std::size_t open = text.find('{', section);
  const std::size_t close = text.find("};", open);
  if (open == std::string_view::npos) return true;
  const std::string_view codes =
      text.substr(open, close == std::string_view::npos ? std::string_view::npos : close - open);
  constexpr unsigned long long kLargest = 0xfff;  // xkb's own bound in its later versions
  for (std::size_t at = codes.find('='); at != std::string_view::npos;
       at = codes.find('=', at + 1)) {
    std::size_t digit = at + 1;
    while (digit < codes.size() && (codes[digit] == ' ' || codes[digit] == '\t')) ++digit;
    unsigned long long value = 0;
    for (; digit < codes.size() && codes[digit] >= '0' && codes[digit] <= '9'; ++digit) {
      value = value * 10 + static_cast<unsigned>(codes[digit] - '0');
      if (value > kLargest) return false;
    }
  }
  return true;
}

// A context that reads nothing of the environment's (the keymap comes whole from the
// compositor) and says nothing (a keymap that does not compile is no keymap).
xkb_context* Context(const XkbLibrary& x) {
  xkb_context* context = x.context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
  if (context != nullptr) x.set_log_fn(context, Quiet);
  return context;
}

}  // namespace

void TWaylandKeyboard::Clear() {
  *xkb_ = {};
}

bool TWaylandKeyboard::Load(std::string_view text) {
  Clear();
  const XkbLibrary x;
  if (!x.Ok()) return false;
  xkb_context* context = Context(x);
  if (context == nullptr) return false;
  // The text ends at its first NUL, which the compositor sends within the size it gives.
  const std::string keymap(text.substr(0, text.find('\0')));
  if (!KeycodesWithinReach(keymap)) {
    x.context_unref(context);
    return false;
  }
  xkb_->Take(x, x.from_string(context, keymap.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1,
                              XKB_KEYMAP_COMPILE_NO_FLAGS));
  x.context_unref(context);
  return xkb_->loaded;
}

bool TWaylandKeyboard::LoadNames(const char* layout, const char* variant) {
  Clear();
  const XkbLibrary x;
  if (!x.Ok()) return false;
  xkb_context* context = x.context_new(XKB_CONTEXT_NO_FLAGS);
  if (context == nullptr) return false;
  x.set_log_fn(context, Quiet);
  const xkb_rule_names names{
      .rules = nullptr, .model = nullptr, .layout = layout, .variant = variant, .options = nullptr};
  xkb_->Take(x, x.from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
  x.context_unref(context);
  return xkb_->loaded;
}

bool TWaylandKeyboard::Loaded() const {
  return xkb_->loaded;
}

void TWaylandKeyboard::Modifiers(std::uint32_t depressed, std::uint32_t latched,
                                 std::uint32_t locked, std::uint32_t group) {
  // What is held, latched or locked is in effect, as xkb's effective modifiers are.
  xkb_->mods = depressed | latched | locked;
  xkb_->group = group;
}

TShiftState TWaylandKeyboard::Shift() const {
  TShiftState shift = 0;
  if (!xkb_->loaded) return shift;
  if ((xkb_->mods & xkb_->shift) != 0) shift |= ssShift;
  if ((xkb_->mods & xkb_->alt) != 0) shift |= ssAlt;
  if ((xkb_->mods & xkb_->ctrl) != 0) shift |= ssCtrl;
  return shift;
}

std::optional<TWindowEvent> TWaylandKeyboard::Key(std::uint32_t code) const {
  const Xkb::Key* k = xkb_->Of(code);
  if (k == nullptr || k->name.empty()) return std::nullopt;
  std::uint16_t key = VirtualKeyFromKeyName(k->name, (xkb_->mods & xkb_->num) != 0);
  // A virtual keyboard (an on-screen one, a remote desktop, wtype) names its keys as it
  // likes, by no place: such a key is what it types, in the layout in use (a layout beyond
  // the key's wraps around, as xkb's does).
  if (key == 0 && !k->syms.empty()) key = KeyOfSymbol(k->syms[xkb_->group % k->syms.size()]);
  return TWindowEvent{.kind = TWindowEvent::KeyDown, .shift = Shift(), .key = key};
}

bool TWaylandKeyboard::Repeats(std::uint32_t code) const {
  const Xkb::Key* k = xkb_->Of(code);
  return k != nullptr && k->repeats;
}

void TKeyRepeat::Set(std::int32_t rate, std::int32_t delay) {
  rate_ = rate > 0 ? rate : 0;
  delay_ = delay > 0 ? delay : 0;
  // A rate of 0 also cancels a repeat already due; any other change leaves the due time and counts
  // from the next repeat on.
  if (rate_ == 0) due_ = 0;
}

void TKeyRepeat::Press(std::uint32_t code, std::uint64_t now_ms) {
  code_ = code;
  // At least a millisecond, so that a delay of 0 cannot repeat without end within one turn.
  due_ = rate_ > 0 ? now_ms + static_cast<std::uint64_t>(delay_ > 0 ? delay_ : 1) : 0;
}

void TKeyRepeat::Release(std::uint32_t code) {
  // Only the last key pressed stops it: with A then B down, releasing A leaves B repeating.
  if (code == code_) due_ = 0;
}

bool TKeyRepeat::Take(std::uint64_t now_ms, std::uint32_t& code) {
  if (due_ == 0 || now_ms < due_) return false;
  code = code_;
  // The rate is not 0 here, as Press sets a due time only with a rate above 0 and Set clears it at
  // 0. A rate of 25 gives 40 ms, 30 gives 33, and 1000 or more gives 1, so the period is never 0.
  const std::uint64_t period = rate_ >= 1000 ? 1 : 1000 / static_cast<std::uint64_t>(rate_);
  due_ = now_ms + period;
  return true;
}
