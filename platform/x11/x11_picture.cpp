// SPDX-License-Identifier: MIT
#include "platform/x11/x11_picture.h"

#include <X11/Xlib-xcb.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <unistd.h>
#include <xcb/shm.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#include "platform/linux/memory_pages.h"
#include "ui/sysutils.h"

namespace {

// Up to a 4K screen's, the picture gets all its memory once its first frame is shown, in the
// program and in the display server, which each map shared memory page by page at its first
// touch: else the first spot drawn at a place costs up to 2 ms of page faults at 1920 by
// 1080. A larger picture gets memory only where it is drawn: there the memory saved weighs
// more.
constexpr std::size_t kMemoryAtOnceAtMost = std::size_t{32} << 20;

// Batches of at least this many pixels (a megabyte's) are waited for before the next.
constexpr std::size_t kWaitedBatchPixels = std::size_t{1} << 18;

// A descriptor passes only over a local socket; over TCP libxcb would drop the connection.
bool LocalConnection(Display* d) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  return getsockname(ConnectionNumber(d), reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
         address.ss_family == AF_UNIX;
}

// The signals that end the program, held while a SysV segment has an id that anyone could
// find: ended then, the segment would outlive the program until the machine restarts.
class EndSignalsHeld {
 public:
  EndSignalsHeld() {
    sigset_t ending;
    sigemptyset(&ending);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&ending, signal);
    pthread_sigmask(SIG_BLOCK, &ending, &before_);
  }
  ~EndSignalsHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  EndSignalsHeld(const EndSignalsHeld&) = delete;
  EndSignalsHeld& operator=(const EndSignalsHeld&) = delete;

 private:
  sigset_t before_;
};

bool EightBitChannels(const XImage* i) {
  return i->bits_per_pixel == 32 && i->red_mask == 0xFF0000 && i->green_mask == 0xFF00 &&
         i->blue_mask == 0xFF && i->byte_order == LSBFirst &&
         std::endian::native == std::endian::little;
}

// One channel of a visual: where its bits are and how many.
struct Channel {
  explicit Channel(unsigned long mask)
      : shift(mask == 0 ? 0 : std::countr_zero(mask)), top((1ul << std::popcount(mask)) - 1) {}
  unsigned long From(std::uint32_t eight_bits) const {
    return (eight_bits * top + 127) / 255 << shift;
  }
  int shift;
  unsigned long top;
};

}  // namespace

TX11Picture::TX11Picture(const TX11Window& window, Visual* visual, int depth,
                         const TX11Sharing& sharing, const unsigned long* processed)
    : window_(window), processed_(processed), visual_(visual), depth_(depth) {
  gc_ = XCreateGC(window.display, window.window, 0, nullptr);
  can_share_ = sharing.present;
  const int major = sharing.major, minor = sharing.minor;
  // MIT-SHM 1.2 takes the memory by descriptor: no id exists that another program could
  // attach, in this IPC namespace or another.
  by_descriptor_ =
      can_share_ && (major > 1 || (major == 1 && minor >= 2)) && LocalConnection(window.display);
}

TX11Picture::~TX11Picture() {
  Free();
  XFreeGC(window_.display, gc_);
}

void TX11Picture::Detach(TPixelImage& image) {
  image.Lend(nullptr, 0, 0, 0);
  Free();
}

void TX11Picture::Free() {
  if (resident_.joinable()) resident_.join();
  memory_to_give_ = false;
  converted_from_ = nullptr;
  if (ximage_ == nullptr) return;
  if (shared_) {
    xcb_shm_detach(XGetXCBConnection(window_.display), segment_.shmseg);
    if (mapped_bytes_ > 0)
      munmap(segment_.shmaddr, mapped_bytes_);
    else
      shmdt(segment_.shmaddr);
    mapped_bytes_ = 0;
    segment_ = {};
  } else {
    munmap(own_, own_bytes_);
    own_ = nullptr;
    own_bytes_ = 0;
  }
  ximage_->data = nullptr;  // not Xlib's to free
  XDestroyImage(ximage_);
  ximage_ = nullptr;
  shared_ = false;
}

bool TX11Picture::AttachByDescriptor(std::size_t bytes) {
  const int fd = memfd_create("spots-picture", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return false;
  // Sealed against shrinking: the server's mapping can never lose its pages under it.
  void* at = ftruncate(fd, static_cast<off_t>(bytes)) == 0 &&
                     fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_SEAL) == 0
                 ? mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                 : MAP_FAILED;
  if (at == MAP_FAILED) {
    close(fd);
    return false;
  }
  xcb_connection_t* c = XGetXCBConnection(window_.display);
  const std::uint32_t segment = xcb_generate_id(c);
  // xcb closes the descriptor once it is sent.
  xcb_generic_error_t* refused = xcb_request_check(c, xcb_shm_attach_fd_checked(c, segment, fd, 1));
  if (refused != nullptr) {
    std::free(refused);
    munmap(at, bytes);
    by_descriptor_ = false;  // a server that refuses once refuses again
    return false;
  }
  segment_.shmseg = segment;
  segment_.shmid = -1;
  segment_.shmaddr = ximage_->data = static_cast<char*>(at);
  mapped_bytes_ = bytes;
  return true;
}

bool TX11Picture::AttachSysV(std::size_t bytes) {
  void* at = reinterpret_cast<void*>(-1);
  {
    const EndSignalsHeld held;
    // Its owner's alone: no other user of the machine may read or paint the picture.
    segment_.shmid = bytes <= INT_MAX ? shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600) : -1;
    if (segment_.shmid >= 0) {
      at = shmat(segment_.shmid, nullptr, 0);
      // Gone from the list at once: the server still attaches it by its id, and it goes with
      // the last detach, whatever ends the program.
      shmctl(segment_.shmid, IPC_RMID, nullptr);
    }
  }
  if (at == reinterpret_cast<void*>(-1)) return false;
  segment_.shmaddr = ximage_->data = static_cast<char*>(at);
  // Refused by a server on another machine, or of another user, which is no error to
  // report: the picture goes without shared memory then.
  xcb_connection_t* c = XGetXCBConnection(window_.display);
  segment_.shmseg = xcb_generate_id(c);
  xcb_generic_error_t* refused =
      xcb_request_check(c, xcb_shm_attach_checked(c, static_cast<xcb_shm_seg_t>(segment_.shmseg),
                                                  static_cast<std::uint32_t>(segment_.shmid), 1));
  std::free(refused);
  if (refused != nullptr) {
    shmdt(at);
    segment_ = {};
    can_share_ = false;  // a server that refuses once refuses again
    return false;
  }
  return true;
}

bool TX11Picture::AttachShared(int width, int height) {
  ximage_ =
      XCreateImage(window_.display, visual_, static_cast<unsigned>(depth_), ZPixmap, 0, nullptr,
                   static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
  if (ximage_ == nullptr) return false;
  const long long bytes = static_cast<long long>(ximage_->bytes_per_line) * height;
  if (bytes > INT_MAX ||
      !((by_descriptor_ && AttachByDescriptor(static_cast<std::size_t>(bytes))) ||
        AttachSysV(static_cast<std::size_t>(bytes)))) {
    ximage_->data = nullptr;
    XDestroyImage(ximage_);
    ximage_ = nullptr;
    segment_ = {};
    return false;
  }
  shared_ = true;
  return true;
}

void TX11Picture::AttachOwn(int width, int height) {
  ximage_ =
      XCreateImage(window_.display, visual_, static_cast<unsigned>(depth_), ZPixmap, 0, nullptr,
                   static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
  const long long bytes =
      ximage_ == nullptr ? 0 : static_cast<long long>(ximage_->bytes_per_line) * height;
  void* memory = bytes > 0 && bytes <= INT_MAX
                     ? mmap(nullptr, static_cast<std::size_t>(bytes), PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                     : MAP_FAILED;
  if (memory == MAP_FAILED) {
    if (ximage_ != nullptr) XDestroyImage(ximage_);
    ximage_ = nullptr;
    throw Exception("cannot draw on the window: no memory for a picture of " + IntToStr(width) +
                    " by " + IntToStr(height) + " pixels");
  }
  own_ = ximage_->data = static_cast<char*>(memory);
  own_bytes_ = static_cast<std::size_t>(bytes);
}

void TX11Picture::Attach(TPixelImage& image, int width, int height) {
  Detach(image);
  if (width <= 0 || height <= 0) return;  // nothing to show
  // Xlib counts a picture's bytes in an int, and so the image's own pixels are bounded too.
  if (static_cast<long long>(width) * height * static_cast<long long>(sizeof(TPixel)) > INT_MAX)
    throw Exception("cannot draw on the window: no memory for a picture of " + IntToStr(width) +
                    " by " + IntToStr(height) + " pixels");
  if (!(can_share_ && AttachShared(width, height))) AttachOwn(width, height);
  if (EightBitChannels(ximage_)) {
    // Fresh memory is zeros, black where the visual has no alpha: nothing need be written.
    image.Lend(reinterpret_cast<TPixel*>(ximage_->data), width, height, ximage_->bytes_per_line / 4,
               depth_ <= 24);
  } else {
    // Drawn on pixels of its own, and converted to the visual's layout where shown.
    image.Resize(width, height);
    converted_from_ = &image;
  }
  memory_to_give_ = Bytes() <= kMemoryAtOnceAtMost;
}

std::size_t TX11Picture::Bytes() const {
  return static_cast<std::size_t>(ximage_->bytes_per_line) *
         static_cast<std::size_t>(ximage_->height);
}

void TX11Picture::Prefault() {
  if (!memory_to_give_) return;
  memory_to_give_ = false;
  const std::size_t bytes = Bytes();
  void* pixels = ximage_->data;
  try {
    resident_ = std::thread([pixels, bytes] { MakeResident(pixels, bytes); });
  } catch (const std::system_error&) {
    MakeResident(pixels, bytes);
  }
  // The server maps its side when it reads: columns a page apart read every page once, and
  // show what is there already.
  if (!shared_) return;
  puts_.clear();
  for (int x : ColumnsOnEveryPage(ximage_->width, ximage_->bits_per_pixel / 8))
    puts_.push_back({x, 0, x + 1, ximage_->height});
  PutBatch();
}

void TX11Picture::Convert(const TRect& box) {
  const Channel red(visual_->red_mask), green(visual_->green_mask), blue(visual_->blue_mask);
  const unsigned long all = depth_ >= 32 ? 0xFFFFFFFFul : (1ul << depth_) - 1;
  const unsigned long opaque =
      all & ~(visual_->red_mask | visual_->green_mask | visual_->blue_mask);
  const bool native =
      ximage_->byte_order == (std::endian::native == std::endian::little ? LSBFirst : MSBFirst);
  for (int y = box.Top; y < box.Bottom; ++y) {
    const TPixel* from = converted_from_->Row(y);
    char* row = ximage_->data + static_cast<std::ptrdiff_t>(y) * ximage_->bytes_per_line;
    for (int x = box.Left; x < box.Right; ++x) {
      const TPixel p = from[x];
      const unsigned long value =
          opaque | red.From(p >> 16 & 0xFF) | green.From(p >> 8 & 0xFF) | blue.From(p & 0xFF);
      if (native && ximage_->bits_per_pixel == 16)
        reinterpret_cast<std::uint16_t*>(row)[x] = static_cast<std::uint16_t>(value);
      else if (native && ximage_->bits_per_pixel == 32)
        reinterpret_cast<std::uint32_t*>(row)[x] = static_cast<std::uint32_t>(value);
      else
        XPutPixel(ximage_, x, y, value);
    }
  }
}

void TX11Picture::WaitForTheServer() {
  // Done when Xlib has read anything the server sent after the put: its completion event
  // (which the window's events bring in, and which nothing else needs), else a round trip's
  // reply.
  const unsigned long done = std::max(LastKnownRequestProcessed(window_.display),
                                      processed_ != nullptr ? *processed_ : 0ul);
  if (awaited_ != 0 && done < awaited_) XSync(window_.display, False);
  awaited_ = 0;
}

void TX11Picture::Put(const TRect& box, bool tell_when_done) {
  if (shared_) {
    const auto w = static_cast<std::uint16_t>(box.Width()),
               h = static_cast<std::uint16_t>(box.Height());
    const auto x = static_cast<std::int16_t>(box.Left), y = static_cast<std::int16_t>(box.Top);
    const xcb_void_cookie_t put = xcb_shm_put_image(
        XGetXCBConnection(window_.display), static_cast<xcb_drawable_t>(window_.window),
        static_cast<xcb_gcontext_t>(XGContextFromGC(gc_)),
        static_cast<std::uint16_t>(ximage_->width), static_cast<std::uint16_t>(ximage_->height),
        static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y), w, h, x, y,
        static_cast<std::uint8_t>(depth_), XCB_IMAGE_FORMAT_Z_PIXMAP, tell_when_done ? 1 : 0,
        segment_.shmseg, 0);
    if (tell_when_done) awaited_ = put.sequence;
  } else {
    XPutImage(window_.display, window_.window, gc_, ximage_, box.Left, box.Top, box.Left, box.Top,
              static_cast<unsigned>(box.Width()), static_cast<unsigned>(box.Height()));
  }
}

void TX11Picture::Show(std::span<const TRect> boxes) {
  if (ximage_ == nullptr) return;
  const TRect bounds{0, 0, ximage_->width, ximage_->height};
  puts_.clear();
  for (const TRect& box : boxes)
    if (const TRect on = Intersect(box, bounds); !on.IsEmpty()) puts_.push_back(on);
  PutBatch();
}

void TX11Picture::PutBatch() {
  if (puts_.empty()) return;
  WaitForTheServer();
  // Only a large batch is waited for: a spot's square costs the server a fraction of a
  // millisecond, and its completion event would cost the program a wake-up a click.
  std::size_t pixels = 0;
  for (const TRect& box : puts_)
    pixels += static_cast<std::size_t>(box.Width()) * static_cast<std::size_t>(box.Height());
  const bool waited = pixels >= kWaitedBatchPixels;
  for (std::size_t i = 0; i < puts_.size(); ++i) {
    if (converted_from_ != nullptr) Convert(puts_[i]);
    Put(puts_[i], waited && i + 1 == puts_.size());
  }
  // Xlib's requests and those sent through libxcb alike.
  XFlush(window_.display);
  xcb_flush(XGetXCBConnection(window_.display));
}
