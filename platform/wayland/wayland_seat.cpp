// SPDX-License-Identifier: MIT
// The seat: the pointer and its picture, the keyboard and its repeat, routed to the window
// they are over or focused on. The seat and its devices may come and go.
#include <linux/input-event-codes.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/linux/process.h"
#include "platform/steady_clock.h"
#include "platform/wayland/cursor_file.h"
#include "platform/wayland/wayland_backend.h"

namespace {

TWaylandToplevel* WindowOf(TWaylandBackend& s, wl_surface* surface) {
  if (surface == nullptr) return nullptr;
  if (surface == s.main.surface) return &s.main;
  if (s.box != nullptr && surface == s.box->surface) return s.box;
  return nullptr;
}

// The pointer.

void ShowCursor(TWaylandBackend& s) {
  if (s.pointer == nullptr || s.pointer_focus == nullptr || s.cursor_buffer == nullptr) return;
  wl_pointer_set_cursor(s.pointer, s.pointer_serial, s.cursor_surface, s.cursor_hot_x,
                        s.cursor_hot_y);
}

// A buffer of the image's pixels, in memory of its own shared with the compositor alone.
wl_buffer* CursorBuffer(wl_shm* shm, const TCursorImage& image) {
  const std::size_t bytes = image.pixels.size() * 4;
  const int fd = memfd_create("spots-cursor", MFD_CLOEXEC);
  if (fd < 0) return nullptr;
  wl_buffer* buffer = nullptr;
  if (ftruncate(fd, static_cast<off_t>(bytes)) == 0) {
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory != MAP_FAILED) {
      std::memcpy(memory, image.pixels.data(), bytes);
      munmap(memory, bytes);
      wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(bytes));
      buffer = wl_shm_pool_create_buffer(pool, 0, image.width, image.height, image.width * 4,
                                         WL_SHM_FORMAT_ARGB8888);
      wl_shm_pool_destroy(pool);
    }
  }
  close(fd);
  return buffer;
}

}  // namespace

// The theme's arrow, at the window's scale: the one image of its file that fits, not the
// whole theme.
void LoadCursor(TWaylandBackend& s) {
  s.cursor_tried = true;
  int scale = TakesBufferScale(s) ? std::max(1, (s.main.scale120 + 119) / 120) : 1;
  int size = 24;
  if (const char* set = std::getenv("XCURSOR_SIZE"); set != nullptr) {
    const int asked = std::atoi(set);
    if (asked > 0 && asked <= 256) size = asked;
  }
  const std::vector<std::string> folders = CursorThemeFolders();
  const char* theme = std::getenv("XCURSOR_THEME");
  auto image = LoadCursorImage(theme, "left_ptr", size * scale, folders);
  if (!image) image = LoadCursorImage(theme, "default", size * scale, folders);
  if (!image) return;
  // A buffer's sides are whole multiples of its scale.
  if (image->width % scale != 0 || image->height % scale != 0) scale = 1;
  s.cursor_buffer = CursorBuffer(s.shm, *image);
  if (s.cursor_buffer == nullptr) return;
  s.cursor_hot_x = image->hot_x / scale;
  s.cursor_hot_y = image->hot_y / scale;
  s.cursor_surface = wl_compositor_create_surface(s.compositor);
  if (scale > 1) wl_surface_set_buffer_scale(s.cursor_surface, scale);
  wl_surface_attach(s.cursor_surface, s.cursor_buffer, 0, 0);
  wl_surface_damage(s.cursor_surface, 0, 0, INT32_MAX, INT32_MAX);
  wl_surface_commit(s.cursor_surface);
  ShowCursor(s);
}

namespace {

void PointerEnter(void* data, wl_pointer*, std::uint32_t serial, wl_surface* surface, wl_fixed_t x,
                  wl_fixed_t y) {
  auto& s = *static_cast<TWaylandBackend*>(data);
  s.pointer_focus = WindowOf(s, surface);
  s.pointer_serial = serial;
  if (s.pointer_focus == nullptr) return;
  s.pointer_focus->pointer.x = x;
  s.pointer_focus->pointer.y = y;
  ShowCursor(s);
}
void PointerLeave(void* data, wl_pointer*, std::uint32_t, wl_surface* surface) {
  auto& s = *static_cast<TWaylandBackend*>(data);
  // The leave of the window it is on, or of one just destroyed (a surface no more): a late
  // leave of another takes no focus from the window the pointer entered since.
  if (surface == nullptr || WindowOf(s, surface) == s.pointer_focus) s.pointer_focus = nullptr;
}
void PointerMotion(void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
  auto& s = *static_cast<TWaylandBackend*>(data);
  if (s.pointer_focus == nullptr) return;
  s.pointer_focus->pointer.x = x;
  s.pointer_focus->pointer.y = y;
}
void PointerButton(void* data, wl_pointer*, std::uint32_t, std::uint32_t time, std::uint32_t button,
                   std::uint32_t state) {
  auto& s = *static_cast<TWaylandBackend*>(data);
  TWaylandToplevel* w = s.pointer_focus;
  if (w == nullptr) return;
  CompileKeymap(s);  // for the shift held
  if (auto event = TranslateWaylandButton(button, state == WL_POINTER_BUTTON_STATE_PRESSED, time,
                                          s.keys.Shift(), w->scale120, w->pointer))
    w->pending.Push(*event);
}
void PointerAxis(void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {}
void PointerFrame(void*, wl_pointer*) {}
void PointerAxisSource(void*, wl_pointer*, std::uint32_t) {}
void PointerAxisStop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
void PointerAxisDiscrete(void*, wl_pointer*, std::uint32_t, std::int32_t) {}
#ifdef WL_POINTER_AXIS_RELATIVE_DIRECTION_SINCE_VERSION
void PointerAxisDirection(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
#endif
const wl_pointer_listener kPointerListener = [] {
  wl_pointer_listener l{};
  l.enter = PointerEnter;
  l.leave = PointerLeave;
  l.motion = PointerMotion;
  l.button = PointerButton;
  l.axis = PointerAxis;
  l.frame = PointerFrame;
  l.axis_source = PointerAxisSource;
  l.axis_stop = PointerAxisStop;
  l.axis_discrete = PointerAxisDiscrete;
  l.axis_value120 = PointerAxisDiscrete;
#ifdef WL_POINTER_AXIS_RELATIVE_DIRECTION_SINCE_VERSION
  l.axis_relative_direction = PointerAxisDirection;
#endif
  return l;
}();

// The keyboard.

// The keymap's text, checked against its file: a size beyond the file, or a format other
// than xkb's, is no keymap. Read, not mapped: a file that shrinks while read then gives less
// text instead of a fault on the pages it lacks. By offset, as the file's own position may
// be shared with other clients. What is wrong, else nullptr.
const char* ReadKeymap(std::uint32_t format, int fd, std::uint32_t size, std::string& text) {
  // No keymap is larger than a few hundred kilobytes; a larger one is refused.
  constexpr std::uint32_t kLargest = 16u << 20;
  if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) return "is not in xkb's format";
  if (size == 0 || size > kLargest) return "has no size a keymap has";
  struct stat file {};
  if (fstat(fd, &file) != 0 || file.st_size < static_cast<off_t>(size))
    return "is larger than its file";
  text.assign(size, '\0');
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = pread(fd, text.data() + got, size - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got < size) return "could not be read whole";
  return nullptr;
}

void SayKeymapFault(const char* fault) {
  const std::string line = std::string("the Wayland compositor's keymap ") + fault +
                           ": keys do nothing until it sends another";
  WriteErrorLine(line.c_str());
}

void Keymap(void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd, std::uint32_t size) {
  auto& s = *static_cast<TWaylandBackend*>(data);
  s.repeat.Stop();
  std::string text;
  const char* fault = ReadKeymap(format, fd, size, text);
  close(fd);
  s.keys.Clear();
  s.keymap_text.reset();
  // Compiled once the first frame is out, or at a key.
  if (fault != nullptr)
    SayKeymapFault(fault);
  else
    s.keymap_text = std::make_unique<std::string>(std::move(text));
}
void KeyboardEnter(void* data, wl_keyboard*, std::uint32_t, wl_surface* surface, wl_array*) {
  auto& s = *static_cast<TWaylandBackend*>(data);
  // Keys already down were pressed elsewhere: they act only when pressed here.
  s.keyboard_focus = WindowOf(s, surface);
  s.repeat.Stop();
}
void KeyboardLeave(void* data, wl_keyboard*, std::uint32_t, wl_surface*) {
  auto& s = *static_cast<TWaylandBackend*>(data);
  s.keyboard_focus = nullptr;
  s.repeat.Stop();
}
// A key acts on the window with the keyboard's focus.
void KeyActs(TWaylandBackend& s, std::uint32_t code) {
  CompileKeymap(s);
  TWaylandToplevel* w = s.keyboard_focus;
  if (w == nullptr) return;
  if (const auto key = s.keys.Key(code)) w->pending.Push(*key);
}
void Key(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t code,
         std::uint32_t state) {
  auto& s = *static_cast<TWaylandBackend*>(data);
  if (state != WL_KEYBOARD_KEY_STATE_PRESSED) {
    s.repeat.Release(code);
    return;
  }
  KeyActs(s, code);
  if (s.keys.Repeats(code))
    s.repeat.Press(code, SteadyMs());
  else
    s.repeat.Stop();
}
void Modifiers(void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed,
               std::uint32_t latched, std::uint32_t locked, std::uint32_t group) {
  auto& s = *static_cast<TWaylandBackend*>(data);
  s.modifiers = {depressed, latched, locked, group};
  s.keys.Modifiers(depressed, latched, locked, group);
}
void RepeatInfo(void* data, wl_keyboard*, std::int32_t rate, std::int32_t delay) {
  static_cast<TWaylandBackend*>(data)->repeat.Set(rate, delay);
}
const wl_keyboard_listener kKeyboardListener = [] {
  wl_keyboard_listener l{};
  l.keymap = Keymap;
  l.enter = KeyboardEnter;
  l.leave = KeyboardLeave;
  l.key = Key;
  l.modifiers = Modifiers;
  l.repeat_info = RepeatInfo;
  return l;
}();

// Touch: a finger's lift is a click where it lifted, of the left button, or of the right
// after a long press.

void TouchDown(void* data, wl_touch*, std::uint32_t, std::uint32_t time, wl_surface* surface,
               std::int32_t id, wl_fixed_t x, wl_fixed_t y) {
  auto& s = *static_cast<TWaylandBackend*>(data);
  if (TWaylandToplevel* w = WindowOf(s, surface)) s.touches.Down(id, w, time, x, y);
}
void TouchUp(void* data, wl_touch*, std::uint32_t, std::uint32_t time, std::int32_t id) {
  auto& s = *static_cast<TWaylandBackend*>(data);
  const auto lift = s.touches.Up(id, time);
  if (!lift) return;
  TWaylandToplevel& w = *lift->window;
  CompileKeymap(s);  // for the shift held
  w.touch.x = lift->x;
  w.touch.y = lift->y;
  for (const bool pressed : {true, false})
    if (auto event = TranslateWaylandButton(lift->button, pressed, time, s.keys.Shift(), w.scale120,
                                            w.touch))
      w.pending.Push(*event);
}
void TouchMotion(void* data, wl_touch*, std::uint32_t, std::int32_t id, wl_fixed_t x,
                 wl_fixed_t y) {
  static_cast<TWaylandBackend*>(data)->touches.Motion(id, x, y);
}
void TouchFrame(void*, wl_touch*) {}
void TouchCancel(void* data, wl_touch*) {
  static_cast<TWaylandBackend*>(data)->touches.Cancel();
}
#ifdef WL_TOUCH_SHAPE_SINCE_VERSION
void TouchShape(void*, wl_touch*, std::int32_t, wl_fixed_t, wl_fixed_t) {}
void TouchOrientation(void*, wl_touch*, std::int32_t, wl_fixed_t) {}
#endif
const wl_touch_listener kTouchListener = [] {
  wl_touch_listener l{};
  l.down = TouchDown;
  l.up = TouchUp;
  l.motion = TouchMotion;
  l.frame = TouchFrame;
  l.cancel = TouchCancel;
#ifdef WL_TOUCH_SHAPE_SINCE_VERSION
  l.shape = TouchShape;
  l.orientation = TouchOrientation;
#endif
  return l;
}();

}  // namespace

// The seat, which may come and go, and its devices with it.

namespace {

// A device of the seat let go of: by its release request where the seat's version has
// one, else on this side alone.
template <class Device>
void LetGo(Device*& device, std::uint32_t seat_version, std::uint32_t release_since,
           void (*release)(Device*), void (*destroy)(Device*)) {
  if (device == nullptr) return;
  (seat_version >= release_since ? release : destroy)(device);
  device = nullptr;
}

}  // namespace

void DropPointer(TWaylandBackend& s) {
  LetGo(s.pointer, s.seat_version, WL_POINTER_RELEASE_SINCE_VERSION, wl_pointer_release,
        wl_pointer_destroy);
  s.pointer_focus = nullptr;
}
void DropKeyboard(TWaylandBackend& s) {
  LetGo(s.keyboard, s.seat_version, WL_KEYBOARD_RELEASE_SINCE_VERSION, wl_keyboard_release,
        wl_keyboard_destroy);
  s.keyboard_focus = nullptr;
  s.repeat.Stop();
}
void DropTouch(TWaylandBackend& s) {
  LetGo(s.touch, s.seat_version, WL_TOUCH_RELEASE_SINCE_VERSION, wl_touch_release,
        wl_touch_destroy);
  s.touches.Cancel();
}

namespace {

void SeatCapabilities(void* data, wl_seat* seat, std::uint32_t capabilities) {
  auto& s = *static_cast<TWaylandBackend*>(data);
  const bool pointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
  const bool keyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
  if (pointer && s.pointer == nullptr) {
    s.pointer = wl_seat_get_pointer(seat);
    wl_pointer_add_listener(s.pointer, &kPointerListener, &s);
  } else if (!pointer) {
    DropPointer(s);
  }
  const bool touch = (capabilities & WL_SEAT_CAPABILITY_TOUCH) != 0;
  if (touch && s.touch == nullptr) {
    s.touch = wl_seat_get_touch(seat);
    wl_touch_add_listener(s.touch, &kTouchListener, &s);
  } else if (!touch) {
    DropTouch(s);
  }
  if (keyboard && s.keyboard == nullptr) {
    s.keyboard = wl_seat_get_keyboard(seat);
    wl_keyboard_add_listener(s.keyboard, &kKeyboardListener, &s);
  } else if (!keyboard) {
    DropKeyboard(s);
  }
}
void SeatName(void*, wl_seat*, const char*) {}
const wl_seat_listener kSeatListener = [] {
  wl_seat_listener l{};
  l.capabilities = SeatCapabilities;
  l.name = SeatName;
  return l;
}();

}  // namespace

void WatchSeat(TWaylandBackend& b) {
  wl_seat_add_listener(b.seat, &kSeatListener, &b);
}

void CompileKeymap(TWaylandBackend& b) {
  if (!b.keymap_text) return;
  const std::string text = std::move(*b.keymap_text);
  b.keymap_text.reset();
  if (!b.keys.Load(text)) {
    SayKeymapFault("cannot be compiled");
    return;
  }
  const auto& m = b.modifiers;
  b.keys.Modifiers(m[0], m[1], m[2], m[3]);
  // Compiling a keymap takes far more memory than the keymap keeps: what it freed goes back.
  malloc_trim(0);
}

void TakeRepeat(TWaylandBackend& b) {
  std::uint32_t code = 0;
  if (b.repeat.Take(SteadyMs(), code)) KeyActs(b, code);
}

void ForgetFocus(TWaylandBackend& b, const TWaylandToplevel& w) {
  b.touches.Forget(&w);
  if (b.pointer_focus == &w) b.pointer_focus = nullptr;
  if (b.keyboard_focus == &w) {
    b.keyboard_focus = nullptr;
    b.repeat.Stop();
  }
}
