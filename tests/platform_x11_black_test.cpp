// SPDX-License-Identifier: MIT
// The first frame's black in bands, on a real X server: what was drawn since is left be.
#include <gtest/gtest.h>

#include "support/x_session.h"
// After gtest, whose names Xlib's macros would take.
#include "platform/x11/x11_black_bands.h"

namespace {

TEST(X11BlackBands, BlackAllAroundTheFirstFrameAndNothingDrawnSince) {
  XSession x(640, 480, {.window_manager = false});
  ASSERT_TRUE(x.Ok());
  Display* d = XOpenDisplay(x.Name().c_str());
  ASSERT_NE(d, nullptr);
  const unsigned long white = WhitePixel(d, DefaultScreen(d));
  XSetWindowAttributes a{};
  a.background_pixel = white;  // what the screen showed before: white
  a.override_redirect = True;
  const Window window =
      XCreateWindow(d, DefaultRootWindow(d), 0, 0, 640, 480, 0, CopyFromParent, InputOutput,
                    CopyFromParent, CWBackPixel | CWOverrideRedirect, &a);
  XMapWindow(d, window);
  XSync(d, False);
  const TX11Window w{.display = d, .window = window, .black = BlackPixel(d, DefaultScreen(d))};
  const TRect frame{0, 0, 100, 20};  // the first frame: left white, as put
  TX11BlackBands bands;
  bands.Start(w, {&frame, 1}, 640, 480);
  bands.Next(w);  // the first band, rows 0 to 409
  // A spot put across the bands still due, before the next band.
  GC gc = XCreateGC(d, window, 0, nullptr);
  XSetForeground(d, gc, white);
  const TRect spot{300, 400, 500, 470};
  XFillRectangle(d, window, gc, spot.Left, spot.Top, 200, 70);
  bands.Drawn({&spot, 1});
  while (bands.Next(w)) {
  }
  XSync(d, False);
  EXPECT_EQ(x.Pixel(50, 10), 0xFFFFFFu) << "the first frame";
  EXPECT_EQ(x.Pixel(400, 450), 0xFFFFFFu) << "the spot put since";
  for (auto [px, py] : {std::pair{200, 10}, {50, 100}, {10, 470}, {600, 300}, {639, 479}})
    EXPECT_EQ(x.Pixel(px, py), 0u) << px << "," << py << ": black all around";
  XFreeGC(d, gc);
  XCloseDisplay(d);
}

}  // namespace
