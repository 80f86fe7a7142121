// SPDX-License-Identifier: MIT
// Black shown by the X server itself: boxes of the window in one request, and the black
// around the window's first frame, a band at a time.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>  // Region

#include <span>

#include "platform/x11/x11_display.h"
#include "ui/graphics.h"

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
