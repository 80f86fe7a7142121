// SPDX-License-Identifier: MIT
// The X display: what the program reads of it at start, how the program ends when the
// display or the window goes away, and what it asks of the server for its window.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>  // Region

#include <span>
#include <string>

#include "ui/graphics.h"

struct TX11Probe {
  Display* Connection = nullptr;  // the caller's to close
  // A visual with 8 bits a channel, where the screen's default visual has other depths; 0
  // keeps the default.
  unsigned long VisualId = 0;
  // The monitor under the pointer, in screen coordinates; empty when the display cannot say.
  TRect Monitor;
};

// Reads it from the display of this name. Throws Exception naming the display and the
// reason when it cannot be opened or drawn on; says nothing on stderr itself.
TX11Probe ProbeX11Display(const std::string& name);

// From now on a lost connection to the display ends the program at once, with one line on
// stderr and exit code 1, without touching the display again; so do errors saying that the
// watched window no longer exists. Other protocol errors are reported and the program goes
// on.
void EndWhenX11Lost();

// The program's window on its display.
struct TX11Window {
  Display* display = nullptr;  // nullptr: not on X11
  Window window = 0;
  unsigned long black = 0;  // the window's opaque black pixel
};

// From now on errors saying that this window no longer exists end the program.
void WatchX11Window(Window window);
// The window is being closed by the program: errors about it from now on are its own.
void ReleaseX11Window();

// Shows these rectangles of the window in its black, in one request.
void ShowX11Black(const TX11Window& w, const TRect* rects, int count);
// The window's black all around its first frame, shown a band of rows at a time, so that
// the frame is on the screen first and no request holds the server (and the other clients
// it serves) for long: at 8K a whole window's black takes the server milliseconds.
class TX11BlackBands {
 public:
  TX11BlackBands() = default;
  ~TX11BlackBands() { Stop(); }
  TX11BlackBands(const TX11BlackBands&) = delete;
  TX11BlackBands& operator=(const TX11BlackBands&) = delete;

  // From now on the window's black is due all around these rectangles of its first frame.
  void Start(const TX11Window& w, std::span<const TRect> shown, int width, int height);
  // Shows the next band; false when none is left.
  bool Next(const TX11Window& w);
  // These rectangles were put since: the black that is due leaves them be.
  void Drawn(std::span<const TRect> put);
  bool Due() const { return black_ != nullptr; }
  // None is due any more (the window has a new size, which the server shows black itself).
  void Stop();

 private:
  Region black_ = nullptr;
  int next_row_ = 0, width_ = 0, height_ = 0;
};

// Rings the display's bell, which desktops on X turn into their alert sound.
void RingX11Bell(const TX11Window& w);

// Where no window manager places the window (none says so, and none has framed it), moves
// the window onto a monitor when it lies on none any more (a monitor unplugged): the one
// nearest to it, all of it, as at start. Where one does, that is its to decide.
void KeepX11WindowOnAMonitor(const TX11Window& w);
