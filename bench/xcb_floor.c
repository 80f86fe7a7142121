/* SPDX-License-Identifier: MIT */
/* The XCB floor of the window benchmarks: Spots' job with nothing but XCB and MIT-SHM, in C.
 * A window the size of the screen whose first frame is the panel (white, where Spots' is)
 * put from one shared-memory image of the window; the black around it follows in one fill by
 * the server. A left click draws a spot of radius 100 where it is released and puts its
 * square alone; a right click has the server fill the black where spots were. No spacing
 * rule, no panel text: what no program that shows spots can do without.
 *
 * An image up to 32 MB gets all its pages at the first idle moment at least 20 ms after the
 * first frame, in the program and in the server, as Spots' picture does; `--untouched` leaves
 * them to the first touch. */
#define _GNU_SOURCE
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include "spot_square.h"

enum { kPanelWidth = 48, kPanelHeight = 18, kMostDrawn = 4096 };

static xcb_connection_t* c;
static xcb_window_t window;
static xcb_gcontext_t gc;
static xcb_shm_seg_t segment;
static int width, height;

static long long NowMs(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

static void Put(int x, int y, int w, int h) {
  xcb_shm_put_image(c, window, gc, (uint16_t)width, (uint16_t)height, (uint16_t)x, (uint16_t)y,
                    (uint16_t)w, (uint16_t)h, (int16_t)x, (int16_t)y, 24, XCB_IMAGE_FORMAT_Z_PIXMAP,
                    0, segment, 0);
}

int main(int argc, char** argv) {
  const int untouched = argc > 1 && strcmp(argv[1], "--untouched") == 0;
  int screen_number = 0;
  c = xcb_connect(NULL, &screen_number);
  if (xcb_connection_has_error(c)) {
    fprintf(stderr, "xcb_floor: no display\n");
    return 1;
  }
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  width = screen->width_in_pixels;
  height = screen->height_in_pixels;
  if (screen->root_depth != 24) {
    fprintf(stderr, "xcb_floor: needs a screen of depth 24\n");
    return 1;
  }

  window = xcb_generate_id(c);
  const uint32_t values[] = {XCB_BACK_PIXMAP_NONE,
                             XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_EXPOSURE};
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, (uint16_t)width,
                    (uint16_t)height, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                    XCB_CW_BACK_PIXMAP | XCB_CW_EVENT_MASK, values);
  gc = xcb_generate_id(c);
  const uint32_t black = screen->black_pixel;
  xcb_create_gc(c, gc, window, XCB_GC_FOREGROUND, &black);

  /* The picture: one memfd, shared with the server by descriptor. */
  const int pitch = width * 4;
  const size_t bytes = (size_t)pitch * (size_t)height;
  const int fd = memfd_create("xcb-floor", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, (off_t)bytes) != 0) return 1;
  char* pixels = mmap(NULL, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (pixels == MAP_FAILED) return 1;
  segment = xcb_generate_id(c);
  xcb_shm_attach_fd(c, segment, fd, 1);

  /* The first frame: the panel, then the black around it, filled by the server. */
  xcb_map_window(c, window);
  for (int y = 0; y < kPanelHeight; ++y)
    for (int x = 0; x < kPanelWidth; ++x) ((uint32_t*)(pixels + y * pitch))[x] = 0xFFFFFFFF;
  Put(0, 0, kPanelWidth, kPanelHeight);
  xcb_flush(c);
  const xcb_rectangle_t around[] = {
      {kPanelWidth, 0, (uint16_t)(width - kPanelWidth), kPanelHeight},
      {0, kPanelHeight, (uint16_t)width, (uint16_t)(height - kPanelHeight)}};
  xcb_change_window_attributes(c, window, XCB_CW_BACK_PIXEL, &black);
  xcb_poly_fill_rectangle(c, window, gc, 2, around);
  xcb_flush(c);
  /* At the first idle moment at least 20 ms after the first frame, as Spots: given at once,
   * the pages would hold the server (and the frame's showing) for milliseconds. */
  const long long first_frame = NowMs();
  int pages_due = !untouched && bytes <= (size_t)32 << 20;

  static uint32_t spot[kSpotSide * kSpotSide];
  SpotSquare(spot);
  static xcb_rectangle_t drawn[kMostDrawn];
  uint32_t count = 0;
  for (;;) {
    xcb_generic_event_t* e = xcb_poll_for_event(c);
    if (e == NULL && pages_due && !xcb_connection_has_error(c)) {
      const long long wait = first_frame + 20 - NowMs();
      if (wait <= 0) {
        GivePages(pixels, bytes);
        /* The server maps its side as it reads: one put of all below the panel, black on
         * black. */
        Put(0, kPanelHeight, width, height - kPanelHeight);
        xcb_flush(c);
        pages_due = 0;
      } else {
        struct pollfd connection = {xcb_get_file_descriptor(c), POLLIN, 0};
        poll(&connection, 1, (int)wait);
      }
      continue;
    }
    if (e == NULL) e = xcb_wait_for_event(c);
    if (e == NULL) break;
    const int type = e->response_type & 0x7F;
    if (type == XCB_EXPOSE) {
      Put(0, 0, kPanelWidth, kPanelHeight);
      for (uint32_t i = 0; i < count; ++i)
        Put(drawn[i].x, drawn[i].y, drawn[i].width, drawn[i].height);
    } else if (type == XCB_BUTTON_RELEASE) {
      const xcb_button_release_event_t* b = (const xcb_button_release_event_t*)e;
      if (b->detail == 1) {
        const SpotBox box =
            DrawSpotSquare(spot, pixels, pitch, width, height, b->event_x, b->event_y);
        if (!SpotBoxEmpty(box)) {
          const int w = box.right - box.left, h = box.bottom - box.top;
          Put(box.left, box.top, w, h);
          if (count < kMostDrawn) {
            xcb_rectangle_t r = {(int16_t)box.left, (int16_t)box.top, (uint16_t)w, (uint16_t)h};
            drawn[count++] = r;
          }
        }
      } else if (b->detail == 3 && count > 0) {
        for (uint32_t i = 0; i < count; ++i)
          for (int y = drawn[i].y; y < drawn[i].y + drawn[i].height; ++y)
            memset(pixels + y * pitch + drawn[i].x * 4, 0, (size_t)drawn[i].width * 4);
        xcb_poly_fill_rectangle(c, window, gc, count, drawn);
        count = 0;
      }
    }
    free(e);
    xcb_flush(c);
  }
  return 0;
}
