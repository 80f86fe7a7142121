// SPDX-License-Identifier: MIT
// The floor of the window benchmarks: Spots' job done with nothing but Xlib and MIT-SHM. A
// window the size of the screen with a black background, one shared-memory image of it that
// is never written but where a spot goes; a left click draws a spot of radius 100 where it
// is released and puts its square alone; a right click blacks out what was drawn. No
// spacing rule, no panel: what no program that shows spots can do without.
//
// An image up to 32 MB gets all its pages at start, in the program and in the server, as
// Spots' picture does, so that no click pays for them; `--untouched` leaves them to the
// first touch.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "spot_square.h"

int main(int argc, char** argv) {
  const bool untouched = argc > 1 && std::string_view(argv[1]) == "--untouched";
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr || !XShmQueryExtension(display)) {
    std::fprintf(stderr, "xlib_floor: no display with MIT-SHM\n");
    return 1;
  }
  const int screen = DefaultScreen(display);
  const int width = DisplayWidth(display, screen), height = DisplayHeight(display, screen);
  Window window =
      XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(width),
                          static_cast<unsigned>(height), 0, 0, BlackPixel(display, screen));
  XSelectInput(display, window, ButtonReleaseMask | ExposureMask);

  XShmSegmentInfo shm{};
  XImage* image = XShmCreateImage(
      display, DefaultVisual(display, screen), static_cast<unsigned>(DefaultDepth(display, screen)),
      ZPixmap, nullptr, &shm, static_cast<unsigned>(width), static_cast<unsigned>(height));
  if (image == nullptr || image->bits_per_pixel != 32) {
    std::fprintf(stderr, "xlib_floor: needs a 32-bit image\n");
    return 1;
  }
  shm.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * height,
                     IPC_CREAT | 0600);
  shm.shmaddr = image->data = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
  shm.readOnly = False;
  XShmAttach(display, &shm);
  XSync(display, False);
  shmctl(shm.shmid, IPC_RMID, nullptr);
  GC gc = XCreateGC(display, window, 0, nullptr);
  XMapWindow(display, window);
  XFlush(display);  // the window first, then its pages
  const std::size_t bytes = static_cast<std::size_t>(image->bytes_per_line) * height;
  if (!untouched && bytes <= std::size_t{32} << 20) {
    const long page = sysconf(_SC_PAGESIZE);
    for (std::size_t at = 0; at < bytes; at += static_cast<std::size_t>(page)) image->data[at] = 0;
    // The server maps its side as it reads: one put of all of it, black on black.
    XShmPutImage(display, window, gc, image, 0, 0, 0, 0, static_cast<unsigned>(width),
                 static_cast<unsigned>(height), False);
    XFlush(display);
  }

  const std::vector<std::uint32_t> spot = SpotSquare();
  std::vector<XRectangle> drawn;
  auto put = [&](int x, int y, int w, int h) {
    XShmPutImage(display, window, gc, image, x, y, x, y, static_cast<unsigned>(w),
                 static_cast<unsigned>(h), False);
  };
  for (;;) {
    XEvent e;
    XNextEvent(display, &e);
    if (e.type == Expose) {
      for (const XRectangle& r : drawn) put(r.x, r.y, r.width, r.height);
    } else if (e.type == ButtonRelease && e.xbutton.button == Button1) {
      const SpotBox box = DrawSpotSquare(spot, image->data, image->bytes_per_line, width, height,
                                         e.xbutton.x, e.xbutton.y);
      if (box.Empty()) continue;
      const int w = box.right - box.left, h = box.bottom - box.top;
      put(box.left, box.top, w, h);
      drawn.push_back({static_cast<short>(box.left), static_cast<short>(box.top),
                       static_cast<unsigned short>(w), static_cast<unsigned short>(h)});
      XFlush(display);
    } else if (e.type == ButtonRelease && e.xbutton.button == Button3) {
      for (const XRectangle& r : drawn) {
        for (int y = r.y; y < r.y + r.height; ++y)
          std::memset(image->data + y * image->bytes_per_line + r.x * 4, 0,
                      static_cast<std::size_t>(r.width) * 4);
        put(r.x, r.y, r.width, r.height);
      }
      drawn.clear();
      XFlush(display);
    }
  }
}
