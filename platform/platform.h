// SPDX-License-Identifier: MIT
// What a window system gives the program: the one seam between the component layer (ui/)
// and the machine. A window system implements TPlatform; the shared loop (platform/loop.h)
// holds the policy every one of them follows, and app/main.cpp alone picks one.
//
// Its limits: one main window, and an error box over it while one is up; a picture of
// 32-bit pixels, 8 bits a channel (converted where the screen has fewer), in the screen's
// own pixels also on a scaled output; no text input, drops or clipboard; nothing another
// client sends is taken for the server's or the user's word. An end that the user did not
// ask for (a lost connection, a destroyed window) is one line on stderr and exit code 1, at
// once: the platform does not return then.
#pragma once

#include <cstdint>
#include <memory>

#include "ui/canvas.h"
#include "ui/forms.h"
#include "ui/window_event.h"

class TPlatform {
 public:
  virtual ~TPlatform() = default;

  // Opens the window of the form's properties (borderless, maximised on the monitor under
  // the pointer, where the form asks). Throws Exception, saying why, when none can be had.
  virtual void Open(TForm& form) = 0;
  // Lends the form a new, black picture of the window's size of the moment; nothing of the
  // old one is kept. Throws Exception when that size has none; the form then has none.
  virtual void AttachPicture() = 0;
  // The client area's origin on the screen.
  virtual TPoint Origin() = 0;

  // The next event of the window that has already come, without waiting; false when none
  // has. Mouse events in client pixels, keys as virtual keys with their modifiers, Resize
  // with the window's new size, Close for Alt+F4 or the window manager's close.
  virtual bool Next(TWindowEvent& event) = 0;
  // Waits for an event for at most `ms` milliseconds (-1: no end); false when none came.
  virtual bool Wait(int ms) = 0;
  // Shows what the canvas changed: the blacked boxes black, then the drawn ones.
  virtual void Show(const TChanges& changes) = 0;

  // Whether the picture is yet to get all its memory at once, and giving it.
  virtual bool MemoryToGive() = 0;
  virtual void GiveMemory() = 0;

  // A steady clock, in milliseconds.
  virtual std::uint64_t NowMs() = 0;
};

// The window systems. Each throws Exception, saying why, when it cannot be reached; each
// installs its desktop services (ui/desktop.h) for as long as it lives.
// X11, on the display of this name.
std::unique_ptr<TPlatform> OpenX11Platform(const char* display);
// Wayland, on the compositor that WAYLAND_DISPLAY names.
std::unique_ptr<TPlatform> OpenWaylandPlatform();
