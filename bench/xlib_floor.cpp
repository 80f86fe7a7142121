// SPDX-License-Identifier: MIT
// The floor of the window benchmarks: Spots' job done with nothing but Xlib and MIT-SHM. A
// window the size of the screen whose first frame is the panel (white, where Spots' is),
// then the black around it, filled by the server; one shared-memory image of it that is
// never written but where a spot goes; a left click draws a spot of radius 100 where it is
// released and puts its square alone; a right click has the server fill the black where
// spots were. No spacing rule, no panel text: what no program that shows spots can do
// without.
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
  // No background until the first frame: the server blacks nothing before it.
  XSetWindowAttributes attributes{};
  attributes.background_pixmap = None;
  Window window =
      XCreateWindow(display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(width),
                    static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                    CWBackPixmap, &attributes);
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
  XSetForeground(display, gc, BlackPixel(display, screen));
  XMapWindow(display, window);
  // The first frame: the panel, then the black around it.
  constexpr int kPanelWidth = 48, kPanelHeight = 18;
  for (int y = 0; y < kPanelHeight; ++y)
    for (int x = 0; x < kPanelWidth; ++x)
      reinterpret_cast<std::uint32_t*>(image->data + y * image->bytes_per_line)[x] = 0xFFFFFFFF;
  XShmPutImage(display, window, gc, image, 0, 0, 0, 0, kPanelWidth, kPanelHeight, False);
  XFlush(display);
  XSetWindowBackground(display, window, BlackPixel(display, screen));
  XFillRectangle(display, window, gc, kPanelWidth, 0, static_cast<unsigned>(width - kPanelWidth),
                 kPanelHeight);
  XFillRectangle(display, window, gc, 0, kPanelHeight, static_cast<unsigned>(width),
                 static_cast<unsigned>(height - kPanelHeight));
  XFlush(display);  // the window first, then its pages
  const std::size_t bytes = static_cast<std::size_t>(image->bytes_per_line) * height;
  if (!untouched && bytes <= std::size_t{32} << 20) {
    const long page = sysconf(_SC_PAGESIZE);
    for (std::size_t at = 0; at < bytes; at += static_cast<std::size_t>(page))
      image->data[at] = image->data[at];
    // The server maps its side as it reads: one put of all below the panel, black on black.
    XShmPutImage(display, window, gc, image, 0, kPanelHeight, 0, kPanelHeight,
                 static_cast<unsigned>(width), static_cast<unsigned>(height - kPanelHeight), False);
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
      put(0, 0, kPanelWidth, kPanelHeight);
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
    } else if (e.type == ButtonRelease && e.xbutton.button == Button3 && !drawn.empty()) {
      for (const XRectangle& r : drawn)
        for (int y = r.y; y < r.y + r.height; ++y)
          std::memset(image->data + y * image->bytes_per_line + r.x * 4, 0,
                      static_cast<std::size_t>(r.width) * 4);
      XFillRectangles(display, window, gc, drawn.data(), static_cast<int>(drawn.size()));
      drawn.clear();
      XFlush(display);
    }
  }
}
