// SPDX-License-Identifier: MIT
// What a window system gives the program: the one seam between the component layer (ui/)
// and the machine. A window system implements TPlatform; the shared loop (platform/loop.h)
// holds the policy every one of them follows (Alt+F4, the error box's rules, timers, when
// the picture is shown), and app/main.cpp alone picks one. A new window system needs this
// header and nothing else of the others: HACKING.md says how to add one.
//
// Its limits: one main window, and an error box over it while one is up; a picture of
// 32-bit pixels, 8 bits a channel (converted where the screen has fewer), in the screen's
// own pixels also on a scaled output; no text input, drops or clipboard; nothing another
// client sends is taken for the server's or the user's word.
//
// An end that the user did not ask for (a lost connection, the window destroyed by another
// program) is one line on stderr and exit code 1, at once (EndWithError,
// platform/linux/process.h): the platform does not return then, and nothing else of the
// program runs on a window system that has gone.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/steady_clock.h"
#include "ui/canvas.h"
#include "ui/forms.h"
#include "ui/window_event.h"

class TMessageBox;

// A size in device pixels.
struct TPixelSize {
  int Width = 0, Height = 0;
  friend bool operator==(const TPixelSize&, const TPixelSize&) = default;
};

class TPlatform {
 public:
  virtual ~TPlatform() = default;

  // Opens the window of the form's properties (borderless, maximised on the monitor under
  // the pointer, where the form asks) and gives its client size. Throws Exception, saying
  // why, when none can be had.
  virtual TPixelSize Open(TForm& form) = 0;
  // Lends the form a new, black picture of this size (the one Open gave, or a Resize's),
  // which the form draws on from now on; nothing of the old one is kept. Throws Exception
  // when that size has none; the form then has none.
  virtual void AttachPicture(TPixelSize size) = 0;
  // The client area's origin on the screen.
  virtual TPoint Origin() = 0;

  // The next event of the window that has already come, without waiting; false when none
  // has. Mouse events in client pixels; keys as virtual keys with their modifiers (Alt+F4
  // is a key like any other: the loop makes it a close); Resize with the window's new
  // size; Close for the window manager's close.
  virtual bool Next(TWindowEvent& event) = 0;
  // Waits for an event for at most `ms` milliseconds (-1: no end); true when one may have
  // come (Next then tells), false when the time ran out. A false Wait(-1) says that no
  // event will ever come: the loop then ends with an error. Signals do not end a wait.
  virtual bool Wait(int ms) = 0;
  // Shows what the canvas changed: the blacked boxes black, then the drawn ones.
  virtual void Show(const TChanges& changes) = 0;

  // A timer of the platform's own, which the loop keeps with its own, so that one wait
  // serves all: the NowMs() at which RunTimer is next due, 0 while none is. RunTimer moves
  // it on (or to 0): a time left in the past would have the loop run it without end.
  virtual std::uint64_t TimerDue() { return 0; }
  virtual void RunTimer() {}

  // Whether the picture's pages are yet to be made resident all at once (best once its
  // first frame is out, before the first spots need them), and doing so.
  virtual bool PictureToPrefault() { return false; }
  virtual void PrefaultPicture() {}

  // A steady clock, in milliseconds.
  virtual std::uint64_t NowMs() { return SteadyMs(); }

  // The desktop's services while the platform lives (ui/desktop.h): the bell (a silent one
  // by default), and the pointer in screen coordinates.
  virtual void Bell() {}
  virtual TPoint CursorPos() { return {}; }

  // The platform of an error box over the main window: a second TPlatform, for the box's
  // own run of the loop (RunMessageBox), on the same connection. While it lives the main
  // window takes no input and shows what it showed, and its other events are kept only as
  // far as they matter (platform/event_queue.h). nullptr where no box can be had now: one
  // is up already, or the main window is gone. The box asked for is laid out here, before
  // it opens, to the screen's room and scale (TMessageBox::Fit).
  virtual std::unique_ptr<TPlatform> OpenBox(TMessageBox& box) {
    static_cast<void>(box);
    return nullptr;
  }
};

// The window systems. Each throws Exception, saying why, when it cannot be reached.
// X11, on the display of this name.
std::unique_ptr<TPlatform> OpenX11Platform(const char* display);
// Wayland, on the compositor that WAYLAND_DISPLAY names.
std::unique_ptr<TPlatform> OpenWaylandPlatform();
