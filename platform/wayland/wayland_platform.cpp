// SPDX-License-Identifier: MIT
// The Wayland platform on libwayland-client: the main window and an error box over it as
// xdg toplevels, the outputs whose scale they follow, the seat's input routed to the window
// it is for, and the desktop's services. All of its state is one session.
#include <linux/input-event-codes.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <wayland-cursor.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "fractional-scale-v1-client-protocol.h"
#include "platform/bell.h"
#include "platform/linux/process.h"
#include "platform/linux/sound_theme.h"
#include "platform/loop.h"
#include "platform/platform.h"
#include "platform/steady_clock.h"
#include "platform/wayland/wayland_display.h"
#include "platform/wayland/wayland_input.h"
#include "platform/wayland/wayland_picture.h"
#include "ui/desktop.h"
#include "ui/message_box.h"
#include "ui/sysutils.h"
#include "viewporter-client-protocol.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace {

struct TWaylandSession;

struct TOutput {
  TWaylandSession* s = nullptr;
  wl_output* output = nullptr;
  std::uint32_t name = 0;
  int scale = 1;
  int mode_width = 0, mode_height = 0;
  std::int32_t transform = WL_OUTPUT_TRANSFORM_NORMAL;
  zxdg_output_v1* xdg = nullptr;
  int logical_width = 0;  // in the compositor's points, where xdg-output tells

  // Its scale in 120ths: what its mode and logical size give (a fractional one), else the
  // whole number it says.
  int Scale120() const {
    // Turned a quarter, its mode's width is its logical height.
    const bool turned = (transform & 1) != 0;
    const int width = turned ? mode_height : mode_width;
    if (logical_width > 0 && width > 0) return (width * 120 + logical_width / 2) / logical_width;
    return std::max(scale, 1) * 120;
  }
};

// One window of the program: its form, its surface and roles, its picture, and what the
// compositor said of it.
struct TWindow {
  TWaylandSession* s = nullptr;
  TForm* form = nullptr;
  wl_surface* surface = nullptr;
  xdg_surface* xdg = nullptr;
  xdg_toplevel* toplevel = nullptr;
  zxdg_toplevel_decoration_v1* decoration = nullptr;
  wp_viewport* viewport = nullptr;
  wp_fractional_scale_v1* fractional = nullptr;
  std::unique_ptr<TWaylandPicture> picture;
  bool fixed_size = false;                      // the error box's
  int restored_width = 0, restored_height = 0;  // device pixels, where the compositor leaves it
  // What the compositor last asked: a size in points (0: the window's own), and the
  // configure to acknowledge with the next frame of that size.
  int asked_width = 0, asked_height = 0;
  bool configured = false;
  std::uint32_t serial = 0;
  bool ack_due = false;
  int preferred120 = 0;  // wp_fractional_scale's, where it said one
  std::vector<TOutput*> on;
  // The scale and sizes in use: in 120ths, points, and device pixels.
  int scale120 = 120;
  bool through_viewport = false;
  int points_width = 0, points_height = 0;
  int width = 0, height = 0;
  bool scale_due = true;  // to be set with the next commit
  TWaylandPointer pointer;
  std::deque<TWindowEvent> pending;
};

struct TWaylandSession {
  wl_display* display = nullptr;
  wl_registry* registry = nullptr;
  wl_compositor* compositor = nullptr;
  std::uint32_t compositor_version = 0;
  wl_shm* shm = nullptr;
  xdg_wm_base* wm_base = nullptr;
  zxdg_decoration_manager_v1* decorations = nullptr;
  wp_viewporter* viewporter = nullptr;
  wp_fractional_scale_manager_v1* fractional = nullptr;
  zxdg_output_manager_v1* xdg_outputs = nullptr;
  std::vector<std::unique_ptr<TOutput>> outputs;

  wl_seat* seat = nullptr;
  std::uint32_t seat_name = 0, seat_version = 0;
  wl_pointer* pointer = nullptr;
  wl_keyboard* keyboard = nullptr;
  TWindow* pointer_focus = nullptr;
  TWindow* keyboard_focus = nullptr;
  std::uint32_t pointer_serial = 0;
  TWaylandKeyboard keys;
  TKeyRepeat repeat;

  // The pointer's picture, loaded once the first frame is out.
  wl_cursor_theme* cursor_theme = nullptr;
  wl_cursor_image* cursor_image = nullptr;
  wl_surface* cursor_surface = nullptr;
  int cursor_scale = 1;
  bool cursor_tried = false;

  TWindow main;
  TWindow* box = nullptr;  // while an error box is up
  TThemeBell theme_bell;
};

TWindow* WindowOf(TWaylandSession& s, wl_surface* surface) {
  if (surface == nullptr) return nullptr;
  if (surface == s.main.surface) return &s.main;
  if (s.box != nullptr && surface == s.box->surface) return s.box;
  return nullptr;
}

// While a box is up the main window takes no input, as a disabled window.
bool TakesInput(const TWaylandSession& s, const TWindow* w) {
  return w != nullptr && (s.box == nullptr || w == s.box);
}

// --- Scale and size ---

// Whether the compositor takes a buffer scale (wl_surface version 3): before it, it shows
// every buffer at scale 1.
bool TakesBufferScale(const TWaylandSession& s) {
  return s.compositor_version >= WL_SURFACE_SET_BUFFER_SCALE_SINCE_VERSION;
}

int ChosenScale(const TWindow& w) {
  const TWaylandSession& s = *w.s;
  if (s.viewporter != nullptr && w.preferred120 > 0) return w.preferred120;
  int scale = 0;
  if (!w.on.empty()) {
    for (const TOutput* o : w.on) scale = std::max(scale, o->Scale120());
  } else {
    // Not on an output yet: the largest, so that the first frame is sharp wherever it goes.
    for (const auto& o : s.outputs) scale = std::max(scale, o->Scale120());
  }
  if (scale <= 0) scale = 120;
  // Without a buffer scale, any scale but 1 needs the viewporter; without both, the window
  // is drawn in points.
  if (!TakesBufferScale(s) && s.viewporter == nullptr) return 120;
  // A fractional scale needs the viewporter; without it, the next whole one.
  if (scale % 120 != 0 && s.viewporter == nullptr) scale = (scale + 119) / 120 * 120;
  return scale;
}

int ToPoints(int pixels, int scale120) {
  return std::max(1, (pixels * 120 + scale120 / 2) / scale120);
}
int ToPixels(int points, int scale120) {
  return static_cast<int>((static_cast<long long>(points) * scale120 + 60) / 120);
}

// Takes what the compositor said of the window's size and scale: a new size in device
// pixels is a Resize, as any resize is; a new scale of the same size is shown anew.
void Recompute(TWindow& w, bool report) {
  const int scale = ChosenScale(w);
  const bool asked = !w.fixed_size && w.asked_width > 0 && w.asked_height > 0;
  const int points_width = asked ? w.asked_width : ToPoints(w.restored_width, scale);
  const int points_height = asked ? w.asked_height : ToPoints(w.restored_height, scale);
  const int width = ToPixels(points_width, scale), height = ToPixels(points_height, scale);
  if (scale != w.scale120 || points_width != w.points_width || points_height != w.points_height)
    w.scale_due = true;
  w.scale120 = scale;
  w.through_viewport = scale % 120 != 0 || (scale != 120 && !TakesBufferScale(*w.s));
  w.points_width = points_width;
  w.points_height = points_height;
  if (w.fixed_size && w.toplevel != nullptr) {
    xdg_toplevel_set_min_size(w.toplevel, points_width, points_height);
    xdg_toplevel_set_max_size(w.toplevel, points_width, points_height);
  }
  if (width == w.width && height == w.height) {
    if (report && w.scale_due) w.pending.push_back({.kind = TWindowEvent::Paint});
    return;
  }
  w.width = width;
  w.height = height;
  if (report) {
    w.pending.push_back({.kind = TWindowEvent::Resize, .x = width, .y = height});
    w.pending.push_back({.kind = TWindowEvent::Paint});
  }
}

void RecomputeAll(TWaylandSession& s) {
  if (s.main.surface != nullptr) Recompute(s.main, s.main.configured);
  if (s.box != nullptr && s.box->surface != nullptr) Recompute(*s.box, s.box->configured);
}

// --- Listeners ---

void OutputGeometry(void* data, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                    std::int32_t, const char*, const char*, std::int32_t transform) {
  static_cast<TOutput*>(data)->transform = transform;
}
void OutputMode(void* data, wl_output*, std::uint32_t flags, std::int32_t width,
                std::int32_t height, std::int32_t) {
  if ((flags & WL_OUTPUT_MODE_CURRENT) == 0) return;
  auto* o = static_cast<TOutput*>(data);
  o->mode_width = width;
  o->mode_height = height;
}
void OutputDone(void* data, wl_output*) {
  RecomputeAll(*static_cast<TOutput*>(data)->s);
}
void OutputScale(void* data, wl_output*, std::int32_t factor) {
  static_cast<TOutput*>(data)->scale = factor;
}
// Each listener is built from an empty one: members of later versions than the one bound
// stay empty, as they are never sent, whichever version of the headers it is built with.
const wl_output_listener kOutputListener = [] {
  wl_output_listener l{};
  l.geometry = OutputGeometry;
  l.mode = OutputMode;
  l.done = OutputDone;
  l.scale = OutputScale;
  return l;
}();

void XdgOutputPosition(void*, zxdg_output_v1*, std::int32_t, std::int32_t) {}
void XdgOutputSize(void* data, zxdg_output_v1*, std::int32_t width, std::int32_t) {
  static_cast<TOutput*>(data)->logical_width = width;
}
void XdgOutputDone(void* data, zxdg_output_v1*) {
  RecomputeAll(*static_cast<TOutput*>(data)->s);
}
void XdgOutputName(void*, zxdg_output_v1*, const char*) {}
const zxdg_output_v1_listener kXdgOutputListener = [] {
  zxdg_output_v1_listener l{};
  l.logical_position = XdgOutputPosition;
  l.logical_size = XdgOutputSize;
  l.done = XdgOutputDone;
  l.name = XdgOutputName;
  l.description = XdgOutputName;
  return l;
}();

void WatchXdgOutput(TWaylandSession& s, TOutput& o) {
  if (s.xdg_outputs == nullptr || o.xdg != nullptr) return;
  o.xdg = zxdg_output_manager_v1_get_xdg_output(s.xdg_outputs, o.output);
  zxdg_output_v1_add_listener(o.xdg, &kXdgOutputListener, &o);
}

void SurfaceEnter(void* data, wl_surface*, wl_output* output) {
  auto* w = static_cast<TWindow*>(data);
  for (const auto& o : w->s->outputs)
    if (o->output == output && std::find(w->on.begin(), w->on.end(), o.get()) == w->on.end())
      w->on.push_back(o.get());
  Recompute(*w, w->configured);
}
void SurfaceLeave(void* data, wl_surface*, wl_output* output) {
  auto* w = static_cast<TWindow*>(data);
  std::erase_if(w->on, [&](const TOutput* o) { return o->output == output; });
  Recompute(*w, w->configured);
}
const wl_surface_listener kSurfaceListener = [] {
  wl_surface_listener l{};
  l.enter = SurfaceEnter;
  l.leave = SurfaceLeave;
  return l;
}();

void PreferredScale(void* data, wp_fractional_scale_v1*, std::uint32_t scale) {
  auto* w = static_cast<TWindow*>(data);
  w->preferred120 = scale > 0 && scale <= 120 * 16 ? static_cast<int>(scale) : 0;
  Recompute(*w, w->configured);
}
const wp_fractional_scale_v1_listener kFractionalListener = [] {
  wp_fractional_scale_v1_listener l{};
  l.preferred_scale = PreferredScale;
  return l;
}();

void XdgSurfaceConfigure(void* data, xdg_surface* xdg, std::uint32_t serial) {
  auto* w = static_cast<TWindow*>(data);
  const int width = w->width, height = w->height;
  const bool first = !w->configured;
  w->configured = true;
  w->serial = serial;
  Recompute(*w, !first);
  if (!first && width == w->width && height == w->height && w->picture != nullptr) {
    // Nothing to draw anew: acknowledged at once.
    xdg_surface_ack_configure(xdg, serial);
    w->ack_due = false;
    wl_surface_commit(w->surface);
  } else {
    // With the first frame of its size.
    w->ack_due = true;
  }
}
const xdg_surface_listener kXdgSurfaceListener = [] {
  xdg_surface_listener l{};
  l.configure = XdgSurfaceConfigure;
  return l;
}();

void ToplevelConfigure(void* data, xdg_toplevel*, std::int32_t width, std::int32_t height,
                       wl_array*) {
  auto* w = static_cast<TWindow*>(data);
  // A size beyond any screen is no size to draw at; the window then keeps its own.
  constexpr int kLargest = 32767;
  w->asked_width = width > 0 && width <= kLargest ? width : 0;
  w->asked_height = height > 0 && height <= kLargest ? height : 0;
}
void ToplevelClose(void* data, xdg_toplevel*) {
  static_cast<TWindow*>(data)->pending.push_back({.kind = TWindowEvent::Close});
}
const xdg_toplevel_listener kToplevelListener = [] {
  xdg_toplevel_listener l{};
  l.configure = ToplevelConfigure;
  l.close = ToplevelClose;
  return l;
}();

void DecorationMode(void*, zxdg_toplevel_decoration_v1*, std::uint32_t) {}
const zxdg_toplevel_decoration_v1_listener kDecorationListener = [] {
  zxdg_toplevel_decoration_v1_listener l{};
  l.configure = DecorationMode;
  return l;
}();

void Ping(void*, xdg_wm_base* base, std::uint32_t serial) {
  xdg_wm_base_pong(base, serial);
}
const xdg_wm_base_listener kWmBaseListener = [] {
  xdg_wm_base_listener l{};
  l.ping = Ping;
  return l;
}();

// The pointer.

void ShowCursor(TWaylandSession& s) {
  if (s.pointer == nullptr || s.pointer_focus == nullptr || s.cursor_image == nullptr) return;
  wl_pointer_set_cursor(s.pointer, s.pointer_serial, s.cursor_surface,
                        static_cast<std::int32_t>(s.cursor_image->hotspot_x) / s.cursor_scale,
                        static_cast<std::int32_t>(s.cursor_image->hotspot_y) / s.cursor_scale);
}

// The theme's arrow, at the window's scale.
void LoadCursor(TWaylandSession& s) {
  s.cursor_tried = true;
  s.cursor_scale = TakesBufferScale(s) ? std::max(1, (s.main.scale120 + 119) / 120) : 1;
  int size = 24;
  if (const char* set = std::getenv("XCURSOR_SIZE"); set != nullptr) {
    const int asked = std::atoi(set);
    if (asked > 0 && asked <= 256) size = asked;
  }
  s.cursor_theme = wl_cursor_theme_load(std::getenv("XCURSOR_THEME"), size * s.cursor_scale, s.shm);
  if (s.cursor_theme == nullptr) return;
  wl_cursor* cursor = wl_cursor_theme_get_cursor(s.cursor_theme, "left_ptr");
  if (cursor == nullptr) cursor = wl_cursor_theme_get_cursor(s.cursor_theme, "default");
  if (cursor == nullptr || cursor->image_count == 0) return;
  wl_buffer* buffer = wl_cursor_image_get_buffer(cursor->images[0]);
  if (buffer == nullptr) return;
  s.cursor_image = cursor->images[0];
  s.cursor_surface = wl_compositor_create_surface(s.compositor);
  if (s.cursor_scale > 1) wl_surface_set_buffer_scale(s.cursor_surface, s.cursor_scale);
  wl_surface_attach(s.cursor_surface, buffer, 0, 0);
  wl_surface_damage(s.cursor_surface, 0, 0, INT32_MAX, INT32_MAX);
  wl_surface_commit(s.cursor_surface);
  ShowCursor(s);
}

void PointerEnter(void* data, wl_pointer*, std::uint32_t serial, wl_surface* surface, wl_fixed_t x,
                  wl_fixed_t y) {
  auto& s = *static_cast<TWaylandSession*>(data);
  s.pointer_focus = WindowOf(s, surface);
  s.pointer_serial = serial;
  if (s.pointer_focus == nullptr) return;
  s.pointer_focus->pointer.x = x;
  s.pointer_focus->pointer.y = y;
  ShowCursor(s);
}
void PointerLeave(void* data, wl_pointer*, std::uint32_t, wl_surface*) {
  static_cast<TWaylandSession*>(data)->pointer_focus = nullptr;
}
void PointerMotion(void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
  auto& s = *static_cast<TWaylandSession*>(data);
  if (s.pointer_focus == nullptr) return;
  s.pointer_focus->pointer.x = x;
  s.pointer_focus->pointer.y = y;
}
void PointerButton(void* data, wl_pointer*, std::uint32_t, std::uint32_t time, std::uint32_t button,
                   std::uint32_t state) {
  auto& s = *static_cast<TWaylandSession*>(data);
  TWindow* w = s.pointer_focus;
  if (!TakesInput(s, w)) return;
  if (auto event = TranslateWaylandButton(button, state == WL_POINTER_BUTTON_STATE_PRESSED, time,
                                          s.keys.Shift(), w->scale120, w->pointer))
    w->pending.push_back(*event);
}
void PointerAxis(void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {}
void PointerFrame(void*, wl_pointer*) {}
void PointerAxisSource(void*, wl_pointer*, std::uint32_t) {}
void PointerAxisStop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
void PointerAxisDiscrete(void*, wl_pointer*, std::uint32_t, std::int32_t) {}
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
  return l;
}();

// The keyboard.

void Keymap(void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd, std::uint32_t size) {
  auto& s = *static_cast<TWaylandSession*>(data);
  s.repeat.Stop();
  // No keymap is larger than a few hundred kilobytes; a larger one is refused.
  constexpr std::uint32_t kLargest = 16u << 20;
  bool loaded = false;
  if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 0 && size <= kLargest) {
    // Read, not mapped: a file shorter than the size said, or shrunk while read, then gives
    // less text instead of a fault on the pages it lacks. By offset, as the file's own
    // position may be shared with other clients.
    std::string text(size, '\0');
    std::size_t got = 0;
    while (got < size) {
      const ssize_t n = pread(fd, text.data() + got, size - got, static_cast<off_t>(got));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    text.resize(got);
    loaded = s.keys.Load(text);
  }
  if (!loaded) s.keys.Load({});
  close(fd);
}
void KeyboardEnter(void* data, wl_keyboard*, std::uint32_t, wl_surface* surface, wl_array*) {
  auto& s = *static_cast<TWaylandSession*>(data);
  // Keys already down were pressed elsewhere: they act only when pressed here.
  s.keyboard_focus = WindowOf(s, surface);
  s.repeat.Stop();
}
void KeyboardLeave(void* data, wl_keyboard*, std::uint32_t, wl_surface*) {
  auto& s = *static_cast<TWaylandSession*>(data);
  s.keyboard_focus = nullptr;
  s.repeat.Stop();
}
// A key acts on the window with the keyboard's focus: Alt+F4 closes it after its key.
void KeyActs(TWaylandSession& s, std::uint32_t code) {
  TWindow* w = s.keyboard_focus;
  if (!TakesInput(s, w)) return;
  if (const auto key = s.keys.Key(code)) {
    w->pending.push_back(key->down);
    if (key->closes) w->pending.push_back({.kind = TWindowEvent::Close});
  }
}
void Key(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t code,
         std::uint32_t state) {
  auto& s = *static_cast<TWaylandSession*>(data);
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
  static_cast<TWaylandSession*>(data)->keys.Modifiers(depressed, latched, locked, group);
}
void RepeatInfo(void* data, wl_keyboard*, std::int32_t rate, std::int32_t delay) {
  static_cast<TWaylandSession*>(data)->repeat.Set(rate, delay);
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

// The seat, which may come and go, and its devices with it.

void DropPointer(TWaylandSession& s) {
  if (s.pointer == nullptr) return;
  if (s.seat_version >= WL_POINTER_RELEASE_SINCE_VERSION)
    wl_pointer_release(s.pointer);
  else
    wl_pointer_destroy(s.pointer);
  s.pointer = nullptr;
  s.pointer_focus = nullptr;
}
void DropKeyboard(TWaylandSession& s) {
  if (s.keyboard == nullptr) return;
  if (s.seat_version >= WL_KEYBOARD_RELEASE_SINCE_VERSION)
    wl_keyboard_release(s.keyboard);
  else
    wl_keyboard_destroy(s.keyboard);
  s.keyboard = nullptr;
  s.keyboard_focus = nullptr;
  s.repeat.Stop();
}
void SeatCapabilities(void* data, wl_seat* seat, std::uint32_t capabilities) {
  auto& s = *static_cast<TWaylandSession*>(data);
  const bool pointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
  const bool keyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
  if (pointer && s.pointer == nullptr) {
    s.pointer = wl_seat_get_pointer(seat);
    wl_pointer_add_listener(s.pointer, &kPointerListener, &s);
  } else if (!pointer) {
    DropPointer(s);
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

// The globals.

void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
            std::uint32_t version) {
  auto& s = *static_cast<TWaylandSession*>(data);
  const std::string_view is = interface;
  auto bind = [&](const wl_interface* i, std::uint32_t most) {
    return wl_registry_bind(registry, name, i, std::min(version, most));
  };
  if (is == wl_compositor_interface.name && s.compositor == nullptr) {
    s.compositor_version = std::min(version, 4u);
    s.compositor = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
  } else if (is == wl_shm_interface.name && s.shm == nullptr) {
    s.shm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
  } else if (is == xdg_wm_base_interface.name && s.wm_base == nullptr) {
    s.wm_base = static_cast<xdg_wm_base*>(bind(&xdg_wm_base_interface, 1));
    xdg_wm_base_add_listener(s.wm_base, &kWmBaseListener, &s);
  } else if (is == zxdg_decoration_manager_v1_interface.name && s.decorations == nullptr) {
    s.decorations =
        static_cast<zxdg_decoration_manager_v1*>(bind(&zxdg_decoration_manager_v1_interface, 1));
  } else if (is == wp_viewporter_interface.name && s.viewporter == nullptr) {
    s.viewporter = static_cast<wp_viewporter*>(bind(&wp_viewporter_interface, 1));
  } else if (is == wp_fractional_scale_manager_v1_interface.name && s.fractional == nullptr) {
    s.fractional = static_cast<wp_fractional_scale_manager_v1*>(
        bind(&wp_fractional_scale_manager_v1_interface, 1));
  } else if (is == zxdg_output_manager_v1_interface.name && s.xdg_outputs == nullptr) {
    s.xdg_outputs =
        static_cast<zxdg_output_manager_v1*>(bind(&zxdg_output_manager_v1_interface, 2));
    for (const auto& o : s.outputs) WatchXdgOutput(s, *o);
  } else if (is == wl_output_interface.name) {
    auto o = std::make_unique<TOutput>();
    o->s = &s;
    o->name = name;
    o->output = static_cast<wl_output*>(bind(&wl_output_interface, 2));
    wl_output_add_listener(o->output, &kOutputListener, o.get());
    WatchXdgOutput(s, *o);
    s.outputs.push_back(std::move(o));
  } else if (is == wl_seat_interface.name && s.seat == nullptr) {
    // One seat: a second one's input is not the user's of this one.
    s.seat_name = name;
    s.seat_version = std::min(version, 5u);
    s.seat = static_cast<wl_seat*>(bind(&wl_seat_interface, 5));
    wl_seat_add_listener(s.seat, &kSeatListener, &s);
  }
}

void GlobalRemoved(void* data, wl_registry*, std::uint32_t name) {
  auto& s = *static_cast<TWaylandSession*>(data);
  if (s.seat != nullptr && name == s.seat_name) {
    DropPointer(s);
    DropKeyboard(s);
    if (s.seat_version >= WL_SEAT_RELEASE_SINCE_VERSION)
      wl_seat_release(s.seat);
    else
      wl_seat_destroy(s.seat);
    s.seat = nullptr;
    return;
  }
  const auto gone = std::find_if(s.outputs.begin(), s.outputs.end(),
                                 [&](const auto& o) { return o->name == name; });
  if (gone == s.outputs.end()) return;
  for (TWindow* w : {&s.main, s.box})
    if (w != nullptr) std::erase(w->on, gone->get());
  if ((*gone)->xdg != nullptr) zxdg_output_v1_destroy((*gone)->xdg);
  wl_output_destroy((*gone)->output);
  s.outputs.erase(gone);
  RecomputeAll(s);
}
const wl_registry_listener kRegistryListener = [] {
  wl_registry_listener l{};
  l.global = Global;
  l.global_remove = GlobalRemoved;
  return l;
}();

// --- The connection ---

void Flush(TWaylandSession& s) {
  while (wl_display_flush(s.display) < 0) {
    if (errno != EAGAIN) EndWaylandLost(s.display);
    // The compositor reads slowly: what is sent waits for room, as everything after it does.
    pollfd out{.fd = wl_display_get_fd(s.display), .events = POLLOUT, .revents = 0};
    if (poll(&out, 1, -1) < 0 && errno != EINTR) EndWaylandLost(s.display);
  }
}

void DispatchPending(TWaylandSession& s) {
  if (wl_display_dispatch_pending(s.display) < 0) EndWaylandLost(s.display);
  // A buffer let go of is drawn on at once: the next draw is then where no one reads.
  for (TWindow* w : {&s.main, s.box})
    if (w != nullptr && w->picture != nullptr && w->form != nullptr)
      w->picture->LeaveHeldBuffer(*w->form->Canvas);
}

// Reads what the compositor has sent, waiting at most `ms` (-1: no end) for it to come, and
// dispatches it; false where nothing came.
bool Read(TWaylandSession& s, int ms) {
  while (wl_display_prepare_read(s.display) != 0) DispatchPending(s);
  Flush(s);
  pollfd in{.fd = wl_display_get_fd(s.display), .events = POLLIN, .revents = 0};
  int ready = poll(&in, 1, ms);
  if (ready < 0 && errno == EINTR) ready = 0;
  if (ready > 0) {
    if (wl_display_read_events(s.display) < 0) EndWaylandLost(s.display);
  } else {
    wl_display_cancel_read(s.display);
  }
  DispatchPending(s);
  return ready > 0;
}

void TakeRepeat(TWaylandSession& s) {
  std::uint32_t code = 0;
  if (s.repeat.Take(SteadyMs(), code)) KeyActs(s, code);
}

bool NextFor(TWaylandSession& s, TWindow& w, TWindowEvent& event) {
  if (w.pending.empty()) {
    DispatchPending(s);
    TakeRepeat(s);
    while (w.pending.empty() && Read(s, 0)) {
    }
  }
  if (w.pending.empty()) return false;
  event = w.pending.front();
  w.pending.pop_front();
  return true;
}

bool WaitOn(TWaylandSession& s, TWindow& w, int ms) {
  DispatchPending(s);
  if (!w.pending.empty()) return true;
  const std::uint64_t now = SteadyMs();
  const std::uint64_t repeat = s.repeat.Due();
  if (repeat != 0 && repeat <= now) return true;
  if (repeat != 0) {
    const int until = static_cast<int>(std::min<std::uint64_t>(repeat - now, 1u << 30));
    ms = ms < 0 ? until : std::min(ms, until);
  }
  return Read(s, ms) || (s.repeat.Due() != 0 && s.repeat.Due() <= SteadyMs());
}

void ShowOn(TWaylandSession& s, TWindow& w, const TChanges& changes) {
  if (w.surface == nullptr) return;
  if (w.ack_due && (w.picture == nullptr ||
                    (w.form->Image().Width() == w.width && w.form->Image().Height() == w.height))) {
    xdg_surface_ack_configure(w.xdg, w.serial);
    w.ack_due = false;
  }
  // A new scale, or a new picture, is shown whole.
  const bool whole = w.scale_due;
  if (w.scale_due) {
    w.scale_due = false;
    const bool buffer_scale = TakesBufferScale(s);
    if (w.through_viewport) {
      if (buffer_scale) wl_surface_set_buffer_scale(w.surface, 1);
      wp_viewport_set_destination(w.viewport, w.points_width, w.points_height);
    } else {
      if (w.viewport != nullptr) wp_viewport_set_destination(w.viewport, -1, -1);
      if (buffer_scale) wl_surface_set_buffer_scale(w.surface, w.scale120 / 120);
    }
  }
  const bool shown = w.picture != nullptr && (whole || !changes.IsEmpty()) &&
                     w.picture->Show(w.surface, changes, s.compositor_version >= 4, whole);
  if (!shown && !whole && !w.ack_due) return;
  wl_surface_commit(w.surface);
  Flush(s);
  // The pointer's picture once the first frame is out, which then shows sooner.
  if (!s.cursor_tried) {
    LoadCursor(s);
    Flush(s);
  }
}

// Creates the window's surface and toplevel, and waits for the compositor's first configure.
void OpenWindow(TWaylandSession& s, TWindow& w, TForm& form, const TWindow* parent) {
  const TFormProperties& p = form.Properties;
  w.s = &s;
  w.form = &form;
  w.restored_width = p.ClientWidth;
  w.restored_height = p.ClientHeight;
  w.picture = std::make_unique<TWaylandPicture>(s.shm);
  w.surface = wl_compositor_create_surface(s.compositor);
  wl_surface_add_listener(w.surface, &kSurfaceListener, &w);
  if (s.viewporter != nullptr) w.viewport = wp_viewporter_get_viewport(s.viewporter, w.surface);
  if (s.fractional != nullptr) {
    w.fractional = wp_fractional_scale_manager_v1_get_fractional_scale(s.fractional, w.surface);
    wp_fractional_scale_v1_add_listener(w.fractional, &kFractionalListener, &w);
  }
  w.xdg = xdg_wm_base_get_xdg_surface(s.wm_base, w.surface);
  xdg_surface_add_listener(w.xdg, &kXdgSurfaceListener, &w);
  w.toplevel = xdg_surface_get_toplevel(w.xdg);
  xdg_toplevel_add_listener(w.toplevel, &kToplevelListener, &w);
  xdg_toplevel_set_title(w.toplevel, p.Caption.c_str());
  xdg_toplevel_set_app_id(w.toplevel, "spots");
  if (parent != nullptr) xdg_toplevel_set_parent(w.toplevel, parent->toplevel);
  if (p.WindowState == wsMaximized && parent == nullptr) xdg_toplevel_set_maximized(w.toplevel);
  // Where the compositor lets the client choose: its own decorations, of which it draws none.
  if (s.decorations != nullptr && (p.BorderStyle == bsNone || parent != nullptr)) {
    w.decoration = zxdg_decoration_manager_v1_get_toplevel_decoration(s.decorations, w.toplevel);
    zxdg_toplevel_decoration_v1_add_listener(w.decoration, &kDecorationListener, &w);
    if (p.BorderStyle == bsNone)
      zxdg_toplevel_decoration_v1_set_mode(w.decoration,
                                           ZXDG_TOPLEVEL_DECORATION_V1_MODE_CLIENT_SIDE);
  }
  Recompute(w, false);
  wl_surface_commit(w.surface);
  while (!w.configured) Read(s, -1);
  w.pending.clear();
}

void CloseWindow(TWindow& w) {
  if (w.form != nullptr) w.form->Image().Lend(nullptr, 0, 0, 0);
  w.picture.reset();
  if (w.decoration != nullptr) zxdg_toplevel_decoration_v1_destroy(w.decoration);
  if (w.toplevel != nullptr) xdg_toplevel_destroy(w.toplevel);
  if (w.xdg != nullptr) xdg_surface_destroy(w.xdg);
  if (w.fractional != nullptr) wp_fractional_scale_v1_destroy(w.fractional);
  if (w.viewport != nullptr) wp_viewport_destroy(w.viewport);
  if (w.surface != nullptr) wl_surface_destroy(w.surface);
  TWaylandSession* s = w.s;
  w = {};
  w.s = s;
}

void AttachTo(TWindow& w) {
  w.picture->Attach(w.form->Image(), w.width, w.height);
  w.scale_due = true;
}

// The error box over the main window, while it is up: a toplevel of its own, the main
// window its parent, placed by the compositor.
class WaylandBox : public TPlatform {
 public:
  WaylandBox(TWaylandSession& s, TWindow& w) : s_(s), w_(w) {}
  ~WaylandBox() override {
    if (s_.pointer_focus == &w_) s_.pointer_focus = nullptr;
    if (s_.keyboard_focus == &w_) s_.keyboard_focus = nullptr;
    s_.box = nullptr;
    CloseWindow(w_);
    Flush(s_);
  }

  void Open(TForm& form) override {
    w_.fixed_size = true;
    s_.box = &w_;
    OpenWindow(s_, w_, form, &s_.main);
  }
  void AttachPicture() override { AttachTo(w_); }
  TPoint Origin() override { return {}; }
  bool Next(TWindowEvent& event) override { return NextFor(s_, w_, event); }
  bool Wait(int ms) override { return WaitOn(s_, w_, ms); }
  void Show(const TChanges& changes) override { ShowOn(s_, w_, changes); }
  bool MemoryToGive() override { return false; }
  void GiveMemory() override {}
  std::uint64_t NowMs() override { return SteadyMs(); }

 private:
  TWaylandSession& s_;
  TWindow& w_;
};

class WaylandDesktop : public TDesktop {
 public:
  explicit WaylandDesktop(TWaylandSession& s) : s_(s) {}

  // Wayland has no bell: the sound theme's, else the terminal's.
  void Bell() override {
    RingBell({.SoundTheme = [this] { return s_.theme_bell.Ring(); },
              .WindowSystem = {},
              .Terminal = RingTerminalBell});
  }

  // Wayland tells no client where the pointer is on the screen: where it was last seen
  // over the main window, whose origin counts as the screen's.
  TPoint CursorPos() override {
    const TWindow& w = s_.main;
    return {DevicePixel(w.pointer.x, w.scale120), DevicePixel(w.pointer.y, w.scale120)};
  }

  // On stderr, and in a box over the main window: one box at a time, and none where its
  // memory cannot be had.
  void ShowError(const char* caption, const char* text) override {
    TDesktop::ShowError(caption, text);
    if (s_.box != nullptr || s_.main.surface == nullptr) return;
    try {
      TMessageBox box(caption, text);
      TWindow window;
      WaylandBox platform(s_, window);
      RunMessageBox(platform, box);
    } catch (...) {
      // The line on stderr stands alone.
    }
  }

 private:
  TWaylandSession& s_;
};

class WaylandPlatform : public TPlatform {
 public:
  WaylandPlatform() {
    s_.display = ConnectWayland();
    s_.main.s = &s_;
    s_.registry = wl_display_get_registry(s_.display);
    wl_registry_add_listener(s_.registry, &kRegistryListener, &s_);
    // The globals, then what the outputs and the seat say of themselves.
    const char* missing = nullptr;
    for (int round = 0; round < 2 && missing == nullptr; ++round)
      if (wl_display_roundtrip(s_.display) < 0) missing = "it does not answer";
    if (missing == nullptr)
      missing = s_.compositor == nullptr ? "it offers no wl_compositor"
                : s_.shm == nullptr      ? "it offers no wl_shm"
                : s_.wm_base == nullptr  ? "it offers no xdg_wm_base"
                                         : nullptr;
    if (missing != nullptr) {
      const char* set = std::getenv("WAYLAND_DISPLAY");
      const std::string name = set != nullptr && *set != '\0' ? set : "wayland-0";
      Disconnect();
      throw Exception("cannot use the Wayland compositor " + name + ": " + missing);
    }
    // Errors are shown in a box from now on, also those that end the program.
    previous_ = SetDesktop(&desktop_);
  }
  ~WaylandPlatform() override {
    SetDesktop(previous_);
    CloseWindow(s_.main);
    Disconnect();
  }

  void Open(TForm& form) override { OpenWindow(s_, s_.main, form, nullptr); }
  void AttachPicture() override { AttachTo(s_.main); }
  TPoint Origin() override { return {}; }
  bool Next(TWindowEvent& event) override { return NextFor(s_, s_.main, event); }
  bool Wait(int ms) override { return WaitOn(s_, s_.main, ms); }
  void Show(const TChanges& changes) override { ShowOn(s_, s_.main, changes); }
  bool MemoryToGive() override {
    return s_.main.picture != nullptr && s_.main.picture->MemoryToGive();
  }
  void GiveMemory() override { s_.main.picture->GiveMemory(); }
  std::uint64_t NowMs() override { return SteadyMs(); }

 private:
  void Disconnect() {
    DropPointer(s_);
    DropKeyboard(s_);
    if (s_.cursor_surface != nullptr) wl_surface_destroy(s_.cursor_surface);
    if (s_.cursor_theme != nullptr) wl_cursor_theme_destroy(s_.cursor_theme);
    if (s_.seat != nullptr) wl_seat_destroy(s_.seat);
    for (const auto& o : s_.outputs) {
      if (o->xdg != nullptr) zxdg_output_v1_destroy(o->xdg);
      wl_output_destroy(o->output);
    }
    s_.outputs.clear();
    if (s_.xdg_outputs != nullptr) zxdg_output_manager_v1_destroy(s_.xdg_outputs);
    if (s_.fractional != nullptr) wp_fractional_scale_manager_v1_destroy(s_.fractional);
    if (s_.viewporter != nullptr) wp_viewporter_destroy(s_.viewporter);
    if (s_.decorations != nullptr) zxdg_decoration_manager_v1_destroy(s_.decorations);
    if (s_.wm_base != nullptr) xdg_wm_base_destroy(s_.wm_base);
    if (s_.shm != nullptr) wl_shm_destroy(s_.shm);
    if (s_.compositor != nullptr) wl_compositor_destroy(s_.compositor);
    if (s_.registry != nullptr) wl_registry_destroy(s_.registry);
    wl_display_disconnect(s_.display);
    s_.display = nullptr;
  }

  TWaylandSession s_;
  WaylandDesktop desktop_{s_};
  TDesktop* previous_ = nullptr;
};

}  // namespace

std::unique_ptr<TPlatform> OpenWaylandPlatform() {
  return std::make_unique<WaylandPlatform>();
}
