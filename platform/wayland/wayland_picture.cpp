// SPDX-License-Identifier: MIT
#include "platform/wayland/wayland_picture.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <system_error>

#include "platform/linux/memory_pages.h"
#include "ui/sysutils.h"

namespace {

constexpr std::size_t kMemoryAtOnceAtMost = std::size_t{3840} * 2160 * sizeof(TPixel);

void CopyBox(TPixel* to, const TPixel* from, int pitch, const TRect& box) {
  const std::size_t bytes = static_cast<std::size_t>(box.Width()) * sizeof(TPixel);
  for (int y = box.Top; y < box.Bottom; ++y) {
    const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(y) * pitch + box.Left;
    std::memcpy(to + at, from + at, bytes);
  }
}

}  // namespace

TWaylandPicture::~TWaylandPicture() {
  Free();
}

void TWaylandPicture::Released(void* data, wl_buffer*) {
  static_cast<TBuffer*>(data)->held = false;
}

void TWaylandPicture::Free() {
  if (resident_.joinable()) resident_.join();
  for (TBuffer& b : buffers_) {
    if (b.buffer != nullptr) wl_buffer_destroy(b.buffer);
    if (b.pixels != nullptr) munmap(b.pixels, Bytes());
    b = {};
  }
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  width_ = height_ = 0;
  memory_to_give_ = false;
  not_black_ = {};
}

void TWaylandPicture::Detach(TPixelImage& image) {
  image.Lend(nullptr, 0, 0, 0);
  image_ = nullptr;
  Free();
}

void TWaylandPicture::Attach(TPixelImage& image, int width, int height) {
  Detach(image);
  if (width <= 0 || height <= 0) return;
  // wl_shm counts a buffer's bytes, and the pool's two, in an int.
  if (static_cast<long long>(width) * height * static_cast<long long>(sizeof(TPixel)) > INT_MAX / 2)
    throw Exception("cannot draw on the window: no memory for a picture of " + IntToStr(width) +
                    " by " + IntToStr(height) + " pixels");
  width_ = width;
  height_ = height;
  const std::size_t bytes = Bytes();
  fd_ = memfd_create("spots-picture", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  // Sealed against shrinking: the compositor's mapping can never lose its pages under it.
  void* at = fd_ >= 0 && ftruncate(fd_, static_cast<off_t>(bytes)) == 0 &&
                     fcntl(fd_, F_ADD_SEALS, F_SEAL_SHRINK) == 0
                 ? mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0)
                 : MAP_FAILED;
  wl_shm_pool* pool =
      at != MAP_FAILED ? wl_shm_create_pool(shm_, fd_, static_cast<std::int32_t>(bytes)) : nullptr;
  if (pool == nullptr) {
    if (at != MAP_FAILED) munmap(at, bytes);
    width_ = height_ = 0;
    Free();
    throw Exception("cannot draw on the window: no memory for a picture of " + IntToStr(width) +
                    " by " + IntToStr(height) + " pixels");
  }
  TBuffer& first = buffers_[0];
  first.pixels = static_cast<TPixel*>(at);
  first.buffer =
      wl_shm_pool_create_buffer(pool, 0, width, height, width * 4, WL_SHM_FORMAT_XRGB8888);
  wl_shm_pool_destroy(pool);  // the buffer keeps its memory
  static const wl_buffer_listener listener{.release = Released};
  wl_buffer_add_listener(first.buffer, &listener, &first);
  drawn_on_ = 0;
  // Fresh memory is zeros, black in this format: nothing need be written.
  image.Lend(first.pixels, width, height, width, true);
  image_ = &image;
  memory_to_give_ = bytes <= kMemoryAtOnceAtMost;
}

bool TWaylandPicture::MakeSecond() {
  const std::size_t bytes = Bytes();
  // It starts on a page of its own, as a mapping must, whatever the first one's size.
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::size_t offset = (bytes + page - 1) / page * page;
  if (offset + bytes > static_cast<std::size_t>(INT_MAX)) return false;
  // The memory grows to hold it (a grown memfd keeps its seal), in a pool of its own: a
  // compositor may keep reading the first buffer where its pool was mapped, and weston 10's
  // pixman renderer does, so the first pool is never resized under it.
  if (ftruncate(fd_, static_cast<off_t>(offset + bytes)) != 0) return false;
  void* at =
      mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, static_cast<off_t>(offset));
  if (at == MAP_FAILED) return false;
  wl_shm_pool* pool = wl_shm_create_pool(shm_, fd_, static_cast<std::int32_t>(offset + bytes));
  TBuffer& second = buffers_[1];
  second.pixels = static_cast<TPixel*>(at);
  second.buffer = wl_shm_pool_create_buffer(pool, static_cast<std::int32_t>(offset), width_,
                                            height_, width_ * 4, WL_SHM_FORMAT_XRGB8888);
  wl_shm_pool_destroy(pool);
  static const wl_buffer_listener listener{.release = Released};
  wl_buffer_add_listener(second.buffer, &listener, &second);
  // New memory is black: it lacks only what was drawn.
  second.behind = not_black_;
  return true;
}

std::vector<TRect> DamageBoxes(const TChanges& changes) {
  const auto area = [](const TRect& r) {
    return static_cast<long long>(r.Width()) * static_cast<long long>(r.Height());
  };
  // Each box joins the first one told already whose union with it adds at most a small
  // square's pixels; one pass, so that a clear's many boxes cost no more than a look each.
  constexpr long long kSlack = 64 * 64;
  std::vector<TRect> told;
  const auto tell = [&](const TRect& box) {
    for (TRect& t : told)
      if (const TRect both = Union(t, box); area(both) <= area(t) + area(box) + kSlack) {
        t = both;
        return;
      }
    told.push_back(box);
  };
  for (const TRect& box : changes.Drawn.Boxes()) tell(box);
  for (const TRect& box : changes.Blacked.Boxes()) tell(box);
  return told;
}

bool TWaylandPicture::Show(wl_surface* surface, const TChanges& changes, bool damage_buffer,
                           bool whole) {
  if (image_ == nullptr || buffers_[0].buffer == nullptr) return false;
  for (const TRect& box : changes.Drawn.Boxes()) not_black_.Add(box);
  TBuffer* shown = &buffers_[drawn_on_];
  TBuffer& other = buffers_[1 - drawn_on_];
  if (other.buffer != nullptr) {
    for (const TRect& box : changes.Drawn.Boxes()) other.behind.Add(box);
    for (const TRect& box : changes.Blacked.Boxes()) other.behind.Add(box);
  }
  if (shown->held && !other.held && (other.buffer != nullptr || MakeSecondWithPages())) {
    // The compositor may read the buffer it holds at any time: the show goes to the other,
    // brought up to date, and the image draws there from now on.
    SwitchToOther();
    shown = &other;
  }
  wl_surface_attach(surface, shown->buffer, 0, 0);
  if (!damage_buffer) {
    // A compositor before wl_surface version 4 counts damage in points only.
    wl_surface_damage(surface, 0, 0, INT32_MAX, INT32_MAX);
  } else if (whole) {
    wl_surface_damage_buffer(surface, 0, 0, width_, height_);
  } else {
    for (const TRect& box : DamageBoxes(changes))
      wl_surface_damage_buffer(surface, box.Left, box.Top, box.Width(), box.Height());
  }
  shown->held = true;
  return true;
}

void TWaylandPicture::LeaveHeldBuffer(const TCanvas& canvas) {
  TBuffer& other = buffers_[1 - drawn_on_];
  if (image_ == nullptr || !buffers_[drawn_on_].held || other.buffer == nullptr || other.held)
    return;
  // Once drawn on since its show, the held buffer is left at the next show, which knows
  // what was drawn.
  if (canvas.HasChanges()) return;
  SwitchToOther();
}

void TWaylandPicture::SwitchToOther() {
  const TBuffer& from = buffers_[drawn_on_];
  TBuffer& to = buffers_[1 - drawn_on_];
  for (const TRect& box : to.behind.Boxes())
    CopyBox(to.pixels, from.pixels, width_, Intersect(box, {0, 0, width_, height_}));
  to.behind = {};
  drawn_on_ = 1 - drawn_on_;
  image_->Lend(nullptr, 0, 0, 0);
  image_->Lend(to.pixels, width_, height_, width_, true);
}

bool TWaylandPicture::MakeSecondWithPages() {
  if (!MakeSecond()) return false;
  // A compositor that holds one buffer holds the next as well, and every show from now on
  // switches between the two: all of the second's pages at once, on a thread, so that no
  // later click waits for them one at a time.
  if (Bytes() <= kMemoryAtOnceAtMost) GiveOnThread(buffers_[1].pixels);
  return true;
}

void TWaylandPicture::Prefault() {
  if (!memory_to_give_) return;
  memory_to_give_ = false;
  TBuffer& shown = buffers_[drawn_on_];
  // Still held this long after its show, the buffer is the compositor's until the next
  // replaces it: the next show needs the second.
  const bool second = shown.held && buffers_[1 - drawn_on_].buffer == nullptr && MakeSecond();
  GiveOnThread(shown.pixels, second ? buffers_[1 - drawn_on_].pixels : nullptr);
}

void TWaylandPicture::GiveOnThread(void* pixels, void* more_pixels) {
  if (resident_.joinable()) resident_.join();
  const std::size_t bytes = Bytes();
  const auto give = [pixels, more_pixels, bytes] {
    MakeResident(pixels, bytes);
    if (more_pixels != nullptr) MakeResident(more_pixels, bytes);
  };
  try {
    resident_ = std::thread(give);
  } catch (const std::system_error&) {
    give();
  }
}
