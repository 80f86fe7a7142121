// SPDX-License-Identifier: MIT
// A Wayland compositor of the tests' own, on libwayland-server, for what a real compositor
// cannot be made to do on demand: a configure of any size at any moment, buffers held or
// released, outputs of any mode, logical size and scale, keys held and released with their
// repeat, short or broken keymaps, old interface versions. It runs on a thread of the test
// process; its one client is the real program, started with Env().
//
// What it shows is what the client committed: each toplevel's last frame, copied out of the
// client's buffer at its commit, and the order of configures, acknowledgements and commits.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct TestOutput {
  int width = 1024, height = 768;  // its mode, in device pixels
  int scale = 1;                   // wl_output's whole scale
  // xdg-output's logical size, in points; 0: the mode over the scale.
  int logical_width = 0, logical_height = 0;
};

struct TestCompositorOptions {
  std::vector<TestOutput> outputs{TestOutput{}};
  // The versions offered; a seat of version 0 is none at all.
  std::uint32_t compositor_version = 4, seat_version = 5, output_version = 2;
  bool touch = false;  // whether the seat offers a touch screen
  bool viewporter = true, xdg_output = true;
  // The keymap sent: its text, and the size claimed for it (0: the text's own, with the NUL
  // that ends it; else the text is sent without one). Unset: the us layout, as xkbcommon
  // makes it.
  std::optional<std::string> keymap{};
  std::uint32_t keymap_size = 0;
  // Key repeat, as wl_keyboard.repeat_info says it (rate 0: none).
  int repeat_rate = 0, repeat_delay = 600;
  // The size in points that the first configure of the main window asks (0: the client's).
  int width = 0, height = 0;
};

// One frame that the client committed: its buffer's pixels as 0x00RRGGBB.
struct TestFrame {
  int width = 0, height = 0;
  int buffer_scale = 1;
  int viewport_width = -1, viewport_height = -1;  // the viewport's destination, -1: none
  std::vector<std::uint32_t> pixels;
  std::uint32_t Pixel(int x, int y) const;
};

struct TestToplevel {
  std::string title, app_id;
  bool has_parent = false;
  bool destroyed = false;
  std::vector<std::uint32_t> configures;  // serials sent, in order
  std::vector<std::uint32_t> acks;        // serials acknowledged, in order
  // Each commit that shows a buffer, a new one or the one before: the serial acknowledged
  // last before it, the buffer's id and size, and whether a buffer attached anew was the one
  // already shown while another of the client's had been let go of (drawn on while the
  // compositor held it, with a free one at hand).
  struct Commit {
    std::uint32_t acked;
    std::uint32_t buffer;
    int width, height;
    bool again;
  };
  std::vector<Commit> commits;
  TestFrame frame;  // the last one committed
};

// The pointer's picture the client set: its buffer's size and scale, and its hot spot.
struct TestCursor {
  int width = 0, height = 0, buffer_scale = 1;
  int hot_x = 0, hot_y = 0;
};

struct TestCompositorState {
  TestCursor cursor;                    // the last one committed
  std::vector<TestToplevel> toplevels;  // in the order the client made them
  int held_buffers = 0;                 // not released, while buffers are held
  int buffers_attached = 0;             // distinct buffers the client has attached
  int pools_made = 0;                   // wl_shm pools the client has asked for
  int buffers_made = 0;                 // wl_buffers the client has made of its pools
  int pools_resized = 0;                // wl_shm_pool.resize requests
};

class TestCompositor {
 public:
  explicit TestCompositor(TestCompositorOptions options = {});
  ~TestCompositor();
  TestCompositor(const TestCompositor&) = delete;
  TestCompositor& operator=(const TestCompositor&) = delete;

  // Running, its socket ready for the client.
  bool Ok() const;
  // What the client is started with: this compositor's socket, and no X display.
  std::vector<std::string> Env() const;
  // Or a connection of its own, made now, as a compositor starts a client itself: its
  // descriptor is inherited, named by WAYLAND_SOCKET, and no WAYLAND_DISPLAY or
  // XDG_RUNTIME_DIR is set.
  std::vector<std::string> EnvWithSocket();

  // Waits until `holds` is true of the state, looked at after every round of the client's
  // requests; false after timeout_ms.
  bool WaitUntil(const std::function<bool(const TestCompositorState&)>& holds,
                 int timeout_ms = 20000);
  // A copy of the state now.
  TestCompositorState State();

  // Asks toplevel `index` for this size in points; the configure's serial.
  std::uint32_t Configure(int index, int width, int height);
  // `count` configures of toplevel `index`, alternating between two sizes, sent as fast as
  // the client takes them; the last one's serial.
  std::uint32_t ConfigureStorm(int index, int count, int width1, int height1, int width2,
                               int height2);
  // Events of later versions than the client bound, each of the objects it has: the
  // toplevel's bounds and capabilities, the outputs' names, the pointer's axis_value120.
  void SendOutOfVersionEvents();
  // A message of an opcode that wl_display has no event of, written on the socket as is.
  void SendUnknownEvent();
  // Ends the connection with a protocol error on toplevel `index`'s surface.
  void PostError(int index, std::uint32_t code, const std::string& message);
  // The pointer: enters toplevel `index` at a point, moves, and presses or releases a button
  // (BTN_LEFT and the others of linux/input-event-codes.h).
  void PointerEnter(int index, double x, double y);
  void PointerMotion(double x, double y);
  // A leave of toplevel `index` sent now, whichever the pointer is on: a compositor's late
  // or stray leave, which changes nothing of where the pointer is.
  void PointerLeave(int index);
  void Button(std::uint32_t button, bool pressed);
  // Enter or move there, then press and release.
  void Click(int index, double x, double y, std::uint32_t button);
  // Toplevel `index`'s surface enters or leaves output `output` (of the options' list), as a
  // compositor says where a window shows; each alone, as a compositor may send one without
  // the other.
  void EnterOutput(int index, int output);
  void LeaveOutput(int index, int output);
  // Touch: a finger of this id goes down on toplevel `index` at a point, moves, and lifts,
  // at a time of the compositor's clock in ms; or every touch is cancelled.
  void TouchDown(int index, std::int32_t id, double x, double y, std::uint32_t time_ms);
  void TouchMotion(std::int32_t id, double x, double y, std::uint32_t time_ms);
  void TouchUp(std::int32_t id, std::uint32_t time_ms);
  void TouchCancel();
  // The keyboard: enters toplevel `index` with Num Lock on, and presses or releases a key by
  // its evdev code (KEY_1 and the others).
  void KeyboardEnter(int index);
  void Key(std::uint32_t code, bool pressed);
  // Sends a new keymap to every keyboard: this text with this size claimed, as the options
  // say them (unset: the us layout).
  void Keymap(std::optional<std::string> text, std::uint32_t size = 0);
  // From now on the buffers the client replaces are held, not released, until ReleaseHeld.
  void HoldBuffers(bool hold);
  void ReleaseHeld();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
