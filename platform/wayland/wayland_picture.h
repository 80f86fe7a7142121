// SPDX-License-Identifier: MIT
// A window's picture on Wayland: wl_shm buffers in memory of the program's own (a memfd
// sealed against shrinking), in device pixels. The image draws on the buffer last shown.
// Where the compositor still holds that buffer at the next show, the show goes to a second
// buffer, brought up to date from the first, and the image draws there from then on: no
// show waits for the compositor. The second buffer's memory is made when the compositor is
// seen to hold the first: at the first idle moment after the first frame, or at a show.
#pragma once

#include <cstddef>
#include <span>
#include <thread>
#include <vector>

#include "ui/canvas.h"
#include "ui/image.h"
#include "ui/region.h"

struct wl_buffer;
struct wl_shm;
struct wl_surface;

// The boxes a show tells the compositor of: what was drawn and blacked out, boxes near one
// another told as one where together they cover little more than each alone (the panel's
// cells), so that a frame costs the compositor few requests.
std::vector<TRect> DamageBoxes(const TChanges& changes);

class TWaylandPicture {
 public:
  explicit TWaylandPicture(wl_shm* shm) : shm_(shm) {}
  ~TWaylandPicture();
  TWaylandPicture(const TWaylandPicture&) = delete;
  TWaylandPicture& operator=(const TWaylandPicture&) = delete;

  // A new, black picture of this size, which `image` draws on from now on; nothing of the
  // old one is kept. Throws Exception when there is none of that size to be had; the image
  // then has none.
  void Attach(TPixelImage& image, int width, int height);
  // The image has no picture from now on.
  void Detach(TPixelImage& image);
  // Attaches the buffer that shows the image to the surface, with what changed damaged (all
  // of it with `whole`: a new picture or scale); the caller commits. False where there is
  // no picture to show.
  bool Show(wl_surface* surface, const TChanges& changes, bool damage_buffer, bool whole);
  // Where the compositor holds the buffer the image draws on, has let go of the other, and
  // the canvas has drawn nothing since the last show, the image draws on the other from now
  // on, brought up to date: the next draw lands where the compositor is not reading.
  void LeaveHeldBuffer(const TCanvas& canvas);

  // Whether the picture is small enough (up to a 4K screen's) to get all its memory at
  // once and has not got it yet; making its pages resident, on a thread of its own. Where
  // the compositor still holds the buffer shown, the second is made then too, with its
  // pages: the first click would otherwise pay for both.
  bool PagesToPrefault() const { return memory_to_give_; }
  void Prefault();

 private:
  struct TBuffer {
    wl_buffer* buffer = nullptr;
    TPixel* pixels = nullptr;
    bool held = false;  // by the compositor, from its commit until it releases it
    TRegion behind;     // what it lacks of the image
  };
  static void Released(void* data, wl_buffer* buffer);
  bool MakeSecond();
  bool MakeSecondWithPages();
  void SwitchToOther();
  void GiveOnThread(void* pixels, void* more_pixels = nullptr);
  void Free();
  std::size_t Bytes() const {
    return static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * sizeof(TPixel);
  }

  wl_shm* shm_;
  TPixelImage* image_ = nullptr;
  int fd_ = -1;
  int width_ = 0, height_ = 0;
  TBuffer buffers_[2];
  int drawn_on_ = 0;   // the buffer the image draws on
  TRegion not_black_;  // all that was drawn since the picture was new, which a new buffer lacks
  bool memory_to_give_ = false;
  std::thread resident_;
};
