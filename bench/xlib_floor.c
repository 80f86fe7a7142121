/* SPDX-License-Identifier: MIT */
/* The floor of the window benchmarks: Spots' job done with nothing but Xlib and MIT-SHM, in
 * C. A window the size of the screen whose first frame is the panel (white, where Spots' is),
 * then the black around it, filled by the server; one shared-memory image of it that is
 * never written but where a spot goes; a left click draws a spot of radius 100 where it is
 * released and puts its square alone; a right click has the server fill the black where
 * spots were. No spacing rule, no panel text: what no program that shows spots can do
 * without.
 *
 * An image up to 32 MB gets all its pages at the first idle moment at least 20 ms after the
 * first frame, in the program and in the server, as Spots' picture does, so that no click pays for
 * them; `--untouched` leaves them to the first touch. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>

#include "spot_square.h"

enum { kPanelWidth = 48, kPanelHeight = 18, kMostDrawn = 4096 };

static Display* display;
static Window window;
static GC gc;
static XImage* image;

static long long NowMs(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

static void Put(int x, int y, int w, int h) {
  XShmPutImage(display, window, gc, image, x, y, x, y, (unsigned)w, (unsigned)h, False);
}

int main(int argc, char** argv) {
  const int untouched = argc > 1 && strcmp(argv[1], "--untouched") == 0;
  display = XOpenDisplay(NULL);
  if (display == NULL || !XShmQueryExtension(display)) {
    fprintf(stderr, "xlib_floor: no display with MIT-SHM\n");
    return 1;
  }
  const int screen = DefaultScreen(display);
  const int width = DisplayWidth(display, screen), height = DisplayHeight(display, screen);
  /* No background until the first frame: the server blacks nothing before it. */
  XSetWindowAttributes attributes;
  memset(&attributes, 0, sizeof attributes);
  attributes.background_pixmap = None;
  window =
      XCreateWindow(display, RootWindow(display, screen), 0, 0, (unsigned)width, (unsigned)height,
                    0, CopyFromParent, InputOutput, CopyFromParent, CWBackPixmap, &attributes);
  XSelectInput(display, window, ButtonReleaseMask | ExposureMask);

  XShmSegmentInfo shm;
  memset(&shm, 0, sizeof shm);
  image = XShmCreateImage(display, DefaultVisual(display, screen),
                          (unsigned)DefaultDepth(display, screen), ZPixmap, NULL, &shm,
                          (unsigned)width, (unsigned)height);
  if (image == NULL || image->bits_per_pixel != 32) {
    fprintf(stderr, "xlib_floor: needs a 32-bit image\n");
    return 1;
  }
  const size_t bytes = (size_t)image->bytes_per_line * (size_t)height;
  shm.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  shm.shmaddr = image->data = (char*)shmat(shm.shmid, NULL, 0);
  shm.readOnly = False;
  XShmAttach(display, &shm);
  XSync(display, False);
  shmctl(shm.shmid, IPC_RMID, NULL);
  gc = XCreateGC(display, window, 0, NULL);
  XSetForeground(display, gc, BlackPixel(display, screen));
  XMapWindow(display, window);
  /* The first frame: the panel, then the black around it. */
  for (int y = 0; y < kPanelHeight; ++y)
    for (int x = 0; x < kPanelWidth; ++x)
      ((uint32_t*)(image->data + y * image->bytes_per_line))[x] = 0xFFFFFFFF;
  Put(0, 0, kPanelWidth, kPanelHeight);
  XFlush(display);
  XSetWindowBackground(display, window, BlackPixel(display, screen));
  XFillRectangle(display, window, gc, kPanelWidth, 0, (unsigned)(width - kPanelWidth),
                 kPanelHeight);
  XFillRectangle(display, window, gc, 0, kPanelHeight, (unsigned)width,
                 (unsigned)(height - kPanelHeight));
  XFlush(display);
  /* At the first idle moment 20 ms after the first frame, as Spots: given at once, the pages
   * would hold the server (and the frame's showing) for milliseconds. */
  const long long first_frame = NowMs();
  int pages_due = !untouched && bytes <= (size_t)32 << 20;

  static uint32_t spot[kSpotSide * kSpotSide];
  SpotSquare(spot);
  static XRectangle drawn[kMostDrawn];
  int count = 0;
  for (;;) {
    if (pages_due && XPending(display) == 0) {
      const long long wait = first_frame + 20 - NowMs();
      if (wait <= 0) {
        GivePages(image->data, bytes);
        /* The server maps its side as it reads: one put of all below the panel, black on
         * black. */
        Put(0, kPanelHeight, width, height - kPanelHeight);
        XFlush(display);
        pages_due = 0;
      } else {
        struct pollfd connection = {ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, (int)wait);
      }
      continue;
    }
    XEvent e;
    XNextEvent(display, &e);
    if (e.type == Expose) {
      Put(0, 0, kPanelWidth, kPanelHeight);
      for (int i = 0; i < count; ++i) Put(drawn[i].x, drawn[i].y, drawn[i].width, drawn[i].height);
    } else if (e.type == ButtonRelease && e.xbutton.button == Button1) {
      const SpotBox box = DrawSpotSquare(spot, image->data, image->bytes_per_line, width, height,
                                         e.xbutton.x, e.xbutton.y);
      if (SpotBoxEmpty(box)) continue;
      const int w = box.right - box.left, h = box.bottom - box.top;
      Put(box.left, box.top, w, h);
      if (count < kMostDrawn) {
        XRectangle r = {(short)box.left, (short)box.top, (unsigned short)w, (unsigned short)h};
        drawn[count++] = r;
      }
      XFlush(display);
    } else if (e.type == ButtonRelease && e.xbutton.button == Button3 && count > 0) {
      for (int i = 0; i < count; ++i)
        for (int y = drawn[i].y; y < drawn[i].y + drawn[i].height; ++y)
          memset(image->data + y * image->bytes_per_line + drawn[i].x * 4, 0,
                 (size_t)drawn[i].width * 4);
      XFillRectangles(display, window, gc, drawn, count);
      count = 0;
      XFlush(display);
    }
  }
}
