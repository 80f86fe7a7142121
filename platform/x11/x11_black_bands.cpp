// SPDX-License-Identifier: MIT
#include "platform/x11/x11_black_bands.h"

#include <algorithm>
#include <vector>

// The rectangles must fit the protocol's 16-bit fields, as the casts do not clamp them. The flush
// sends the request without waiting for a later one.
void ShowX11Black(const TX11Window& w, const TRect* rects, int count) {
  std::vector<XRectangle> boxes;
  for (int i = 0; i < count; ++i)
    boxes.push_back({static_cast<short>(rects[i].Left), static_cast<short>(rects[i].Top),
                     static_cast<unsigned short>(rects[i].Width()),
                     static_cast<unsigned short>(rects[i].Height())});
  XGCValues values{};
  values.foreground = w.black;
  GC gc = XCreateGC(w.display, w.window, GCForeground, &values);
  XFillRectangles(w.display, w.window, gc, boxes.data(), count);
  XFreeGC(w.display, gc);
  XFlush(w.display);
}

namespace {
// About a megabyte of pixels a band: a fraction of a millisecond of the server's.
constexpr int kBandPixels = 1 << 18;
}  // namespace

// The black due is held as a region: the whole window less what was shown. A region that exists
// means bands are due, so an empty size, which returns before one is made, leaves none.
void TX11BlackBands::Start(const TX11Window& w, std::span<const TRect> shown, int width,
                           int height) {
  Stop();
  // Rows and columns are sent as signed 16-bit numbers, whose largest is 0x7FFF.
  width_ = std::min(width, 0x7FFF);
  height_ = std::min(height, 0x7FFF);
  if (width_ <= 0 || height_ <= 0) return;
  black_ = XCreateRegion();
  XRectangle all{0, 0, static_cast<unsigned short>(width_), static_cast<unsigned short>(height_)};
  XUnionRectWithRegion(&all, black_, black_);
  next_row_ = 0;
  Drawn(shown);
  // Exposures and new sizes are the server's to black from now on, without a clear now.
  XSetWindowBackground(w.display, w.window, w.black);
}

// Goes down the window from next_row_, painting only what the region still holds of these rows.
bool TX11BlackBands::Next(const TX11Window& w) {
  if (black_ == nullptr) return false;
  // At a width of 1920 a band is 262144 / 1920 = 136 rows, so 1080 rows take 8 bands, the last one
  // shorter.
  const int rows = std::max(1, kBandPixels / width_);
  const int bottom = std::min(height_, next_row_ + rows);
  Region band = XCreateRegion();
  XRectangle rows_box{0, static_cast<short>(next_row_), static_cast<unsigned short>(width_),
                      static_cast<unsigned short>(bottom - next_row_)};
  XUnionRectWithRegion(&rows_box, band, band);
  XIntersectRegion(band, black_, band);
  // Rows wholly covered by pictures cost no request, but still count as done.
  if (!XEmptyRegion(band)) {
    XGCValues values{};
    values.foreground = w.black;
    GC gc = XCreateGC(w.display, w.window, GCForeground, &values);
    // The region clips the fill, so one rectangle over the full band leaves the pictures in it
    // untouched.
    XSetRegion(w.display, gc, band);
    XFillRectangle(w.display, w.window, gc, 0, static_cast<short>(next_row_),
                   static_cast<unsigned>(width_), static_cast<unsigned>(bottom - next_row_));
    XFreeGC(w.display, gc);
    XFlush(w.display);
  }
  XDestroyRegion(band);
  next_row_ = bottom;
  if (next_row_ >= height_) Stop();
  return Due();
}

// The rectangles are joined first and then taken from the black in one step. Once no black is due,
// this does nothing.
void TX11BlackBands::Drawn(std::span<const TRect> put) {
  if (black_ == nullptr || put.empty()) return;
  Region drawn = XCreateRegion();
  for (const TRect& r : put) {
    XRectangle box{static_cast<short>(r.Left), static_cast<short>(r.Top),
                   static_cast<unsigned short>(r.Width()), static_cast<unsigned short>(r.Height())};
    XUnionRectWithRegion(&box, drawn, drawn);
  }
  XSubtractRegion(black_, drawn, black_);
  XDestroyRegion(drawn);
}

// May be called again at no cost, as Start and the destructor do: the pointer is null after the
// first time.
void TX11BlackBands::Stop() {
  if (black_ != nullptr) XDestroyRegion(black_);
  black_ = nullptr;
}
