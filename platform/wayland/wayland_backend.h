// SPDX-License-Identifier: MIT
// All of the Wayland platform's state, in one struct, and what its parts do with it, a file
// each: the scale of outputs and windows (wayland_scale.cpp), the seat's pointer, keyboard,
// touch and cursor (wayland_seat.cpp; the cursor's file in cursor_file.cpp), the toplevels and
// their configures (wayland_toplevel.cpp), the connection and its globals (wayland_connection.cpp),
// and the two windows' platforms (wayland_platform.cpp). Every listener's data is the backend, an
// output or a toplevel.
#pragma once

#include <wayland-client.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/event_queue.h"
#include "platform/linux/sound_theme.h"
#include "platform/wayland/wayland_input.h"
#include "platform/wayland/wayland_picture.h"
#include "ui/canvas.h"
#include "ui/forms.h"

struct wp_fractional_scale_manager_v1;
struct wp_fractional_scale_v1;
struct wp_viewport;
struct wp_viewporter;
struct xdg_surface;
struct xdg_toplevel;
struct xdg_wm_base;
struct zxdg_decoration_manager_v1;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;
struct zxdg_toplevel_decoration_v1;

struct TWaylandBackend;

struct TWaylandOutput {
  TWaylandBackend* b = nullptr;
  wl_output* output = nullptr;
  std::uint32_t name = 0;
  int scale = 1;
  int mode_width = 0, mode_height = 0;
  std::int32_t transform = WL_OUTPUT_TRANSFORM_NORMAL;
  zxdg_output_v1* xdg = nullptr;
  int logical_width = 0;        // in the compositor's points, where xdg-output tells
  bool said_too_large = false;  // its scale's line, once
};

// One window of the program, an xdg toplevel: its form, its surface and roles, its picture,
// and what the compositor said of it.
struct TWaylandToplevel {
  TWaylandBackend* b = nullptr;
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
  std::vector<TWaylandOutput*> on;
  bool fills_an_output = false;  // configured maximised or fullscreen
  // The scale and sizes in use: in 120ths, points, and device pixels.
  int scale120 = 120;
  bool through_viewport = false;
  int points_width = 0, points_height = 0;
  int width = 0, height = 0;
  bool scale_due = true;  // to be set with the next commit
  TWaylandPointer pointer;
  TWaylandPointer touch;  // touches as the left and right buttons: their last place and row
  TEventQueue pending;
};

struct TWaylandBackend {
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
  std::vector<std::unique_ptr<TWaylandOutput>> outputs;

  wl_seat* seat = nullptr;
  std::uint32_t seat_name = 0, seat_version = 0;
  wl_pointer* pointer = nullptr;
  wl_keyboard* keyboard = nullptr;
  wl_touch* touch = nullptr;
  TWaylandTouches touches;
  TWaylandToplevel* pointer_focus = nullptr;
  TWaylandToplevel* keyboard_focus = nullptr;
  std::uint32_t pointer_serial = 0;
  TWaylandKeyboard keys;
  std::unique_ptr<std::string> keymap_text;  // the compositor's, not compiled yet
  std::array<std::uint32_t, 4> modifiers{};  // as last said: depressed, latched, locked, group
  TKeyRepeat repeat;

  // The pointer's picture, one image of the theme's arrow, loaded once the first frame is
  // out: its buffer, and its hot spot in points.
  wl_buffer* cursor_buffer = nullptr;
  wl_surface* cursor_surface = nullptr;
  int cursor_hot_x = 0, cursor_hot_y = 0;
  bool cursor_tried = false;

  TWaylandToplevel main;
  TWaylandToplevel* box = nullptr;  // while an error box is up
  TThemeBell theme_bell;
};

// --- wayland_scale.cpp ---
// Whether the compositor takes a buffer scale (wl_surface version 3): before it, it shows
// every buffer at scale 1.
bool TakesBufferScale(const TWaylandBackend& b);
// An output's scale in 120ths, at most 16: what its mode over its logical size gives where
// that is a fraction, else the whole scale it says (or that ratio, where larger).
int OutputScale120(const TWaylandOutput& o);
// The whole scale at which a form's face is drawn on the outputs the window is on (else on
// the largest): the output's, rounded up.
int WholeScale(const TWaylandToplevel& w);
// Takes what the compositor said of the window's size and scale: a new size in device
// pixels is a Resize, as any resize is; a new scale of the same size is shown anew.
void Recompute(TWaylandToplevel& w, bool report);
void RecomputeAll(TWaylandBackend& b);
// Follows the outputs' scales: an output's own, and which the surface is on.
void WatchOutput(TWaylandBackend& b, TWaylandOutput& o);
void WatchXdgOutput(TWaylandBackend& b, TWaylandOutput& o);
void WatchSurface(TWaylandToplevel& w);

// --- wayland_seat.cpp ---
void WatchSeat(TWaylandBackend& b);
void DropPointer(TWaylandBackend& b);
void DropKeyboard(TWaylandBackend& b);
void DropTouch(TWaylandBackend& b);
// The pointer's picture, at the main window's scale, once its first frame is out.
void LoadCursor(TWaylandBackend& b);
// Compiles the keymap the compositor sent, where one waits: once the first frame is out,
// or at the first input that needs it, whichever comes first.
void CompileKeymap(TWaylandBackend& b);
// A repeat of the key held, where one is due by now.
void TakeRepeat(TWaylandBackend& b);
// The window is going: no focus stays on it.
void ForgetFocus(TWaylandBackend& b, const TWaylandToplevel& w);

// --- wayland_toplevel.cpp ---
// Creates the window's surface and toplevel, and waits for the compositor's first configure.
void OpenToplevel(TWaylandBackend& b, TWaylandToplevel& w, TForm& form,
                  const TWaylandToplevel* parent);
void CloseToplevel(TWaylandToplevel& w);
void ShowOnToplevel(TWaylandBackend& b, TWaylandToplevel& w, const TChanges& changes);

// --- wayland_connection.cpp ---
// Connects, and reads the globals and what they say of themselves; throws Exception saying
// what is missing.
void ConnectBackend(TWaylandBackend& b);
void DisconnectBackend(TWaylandBackend& b);
void Flush(TWaylandBackend& b);
// Reads what the compositor has sent, waiting at most `ms` (-1: no end) for it to come, and
// dispatches it; false where nothing came. A wait (ms not 0) first sends what is queued.
bool Read(TWaylandBackend& b, int ms);
// The next event of `w` that has come; false where none has.
bool NextFor(TWaylandBackend& b, TWaylandToplevel& w, TWindowEvent& event);
