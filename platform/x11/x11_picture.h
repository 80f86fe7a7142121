// SPDX-License-Identifier: MIT
// The window's picture on X11, created and shown by the program itself: in shared memory,
// handed to the X server by descriptor (MIT-SHM 1.2) where it can be, else a SysV segment
// that its owner alone may read and write (mode 0600), removed before the server attaches
// it; shown with MIT-SHM's put (through libxcb); where MIT-SHM is missing or refused (a remote
// display), in the program's own memory, shown with XPutImage. The memory is fresh, so it
// is black without being written. Where the window's visual has another layout than the
// image's (16 bits, 10 bits a channel), the image has pixels of its own, converted where
// shown.
#pragma once

#include <X11/Xlib.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <thread>
#include <vector>

#include "platform/x11/x11_display.h"
#include "platform/x11/x11_window.h"
#include "ui/image.h"

class TX11Picture {
 public:
  // For a window of this visual and depth, on a server that offers this of MIT-SHM.
  // `processed`, where the program reads the connection's events itself: the last request
  // they show the server has done (Xlib learns it only from the events it reads itself).
  TX11Picture(const TX11Window& window, Visual* visual, int depth, const TX11Sharing& sharing,
              const unsigned long* processed = nullptr);
  ~TX11Picture();
  TX11Picture(const TX11Picture&) = delete;
  TX11Picture& operator=(const TX11Picture&) = delete;

  // A new, black picture of this size, which `image` draws on from now on; nothing of the
  // old one is kept. Throws Exception when there is no picture of that size to be had; the
  // image then has none.
  void Attach(TPixelImage& image, int width, int height);
  // The image has no picture from now on.
  void Detach(TPixelImage& image);
  // Puts these boxes of the picture on the window, and flushes. At most one large batch is
  // in the server's hands: a batch waits for a large one before to be done, so that the
  // server never falls behind.
  void Show(std::span<const TRect> boxes);
  // Whether the picture is small enough to get all its memory at once, in the program and in
  // the server, and has not got it yet. Best done once its first frame is on the screen,
  // which then shows sooner, and before the first spots, which then find their memory.
  bool PagesToPrefault() const { return memory_to_give_; }
  // Makes its pages resident, on a thread of its own in the program; the server reads every
  // page once.
  void Prefault();
  // Whether shared memory carries the picture (else XPutImage does).
  bool Shared() const { return shared_; }

 private:
  void Free();
  bool AttachShared(int width, int height);
  bool AttachByDescriptor(std::size_t bytes);
  bool AttachSysV(std::size_t bytes);
  void AttachOwn(int width, int height);
  void Convert(const TRect& box);
  void Put(const TRect& box, bool tell_when_done);
  void WaitForTheServer();
  void PutBatch();            // puts_
  std::size_t Bytes() const;  // of the picture's memory

  TX11Window window_;
  const unsigned long* processed_;
  Visual* visual_ = nullptr;
  int depth_ = 0;
  bool can_share_ = false;
  bool by_descriptor_ = false;
  std::size_t mapped_bytes_ = 0;  // of a picture passed by descriptor
  unsigned long awaited_ = 0;     // the put the next batch waits for, by request number
  GC gc_ = nullptr;

  XImage* ximage_ = nullptr;  // the picture's layout, and its memory
  // The shared memory: the server's name for it, its SysV id (-1: passed by descriptor) and
  // where the program has it.
  struct Segment {
    std::uint32_t shmseg = 0;
    int shmid = -1;
    char* shmaddr = nullptr;
  } segment_;
  bool shared_ = false;
  void* own_ = nullptr;  // the picture's memory without MIT-SHM
  std::size_t own_bytes_ = 0;
  const TPixelImage* converted_from_ = nullptr;  // the image, where it has pixels of its own
  std::thread resident_;
  bool memory_to_give_ = false;
  std::vector<TRect> puts_;  // a batch's, kept for the next
};
