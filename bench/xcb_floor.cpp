// SPDX-License-Identifier: MIT
// The XCB floor of the window benchmarks: Spots' job with nothing but XCB and MIT-SHM. A
// window the size of the screen whose first frame is the panel (white, where Spots' is) put
// from one shared-memory image of the window; the black around it follows in one fill by the
// server. A left click draws a spot of radius 100 where it is released and puts its square
// alone; a right click has the server fill the black where spots were. No spacing rule, no
// panel text: what no program that shows spots can do without.
//
// An image up to 32 MB gets all its pages 20 ms after the first frame where nothing came
// before, in the program and in the server, as Spots' picture does; `--untouched` leaves
// them to the first touch.
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "spot_square.h"

namespace {

constexpr int kPanelWidth = 48, kPanelHeight = 18;

}  // namespace

int main(int argc, char** argv) {
  const bool untouched = argc > 1 && std::string_view(argv[1]) == "--untouched";
  int screen_number = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screen_number);
  if (xcb_connection_has_error(c)) {
    std::fprintf(stderr, "xcb_floor: no display\n");
    return 1;
  }
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const int width = screen->width_in_pixels, height = screen->height_in_pixels;
  if (screen->root_depth != 24) {
    std::fprintf(stderr, "xcb_floor: needs a screen of depth 24\n");
    return 1;
  }

  const xcb_window_t window = xcb_generate_id(c);
  const std::uint32_t values[] = {XCB_BACK_PIXMAP_NONE,
                                  XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_EXPOSURE};
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0,
                    static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                    XCB_CW_BACK_PIXMAP | XCB_CW_EVENT_MASK, values);
  const xcb_gcontext_t gc = xcb_generate_id(c);
  const std::uint32_t black = screen->black_pixel;
  xcb_create_gc(c, gc, window, XCB_GC_FOREGROUND, &black);

  // The picture: one memfd, shared with the server by descriptor.
  const int pitch = width * 4;
  const std::size_t bytes = static_cast<std::size_t>(pitch) * static_cast<std::size_t>(height);
  const int fd = memfd_create("xcb-floor", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, static_cast<off_t>(bytes)) != 0) return 1;
  auto* pixels =
      static_cast<char*>(mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
  if (pixels == MAP_FAILED) return 1;
  const xcb_shm_seg_t segment = xcb_generate_id(c);
  xcb_shm_attach_fd(c, segment, fd, 1);

  auto put = [&](int x, int y, int w, int h) {
    xcb_shm_put_image(c, window, gc, static_cast<std::uint16_t>(width),
                      static_cast<std::uint16_t>(height), static_cast<std::uint16_t>(x),
                      static_cast<std::uint16_t>(y), static_cast<std::uint16_t>(w),
                      static_cast<std::uint16_t>(h), static_cast<std::int16_t>(x),
                      static_cast<std::int16_t>(y), 24, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment, 0);
  };

  // The first frame: the panel, then the black around it, filled by the server.
  xcb_map_window(c, window);
  for (int y = 0; y < kPanelHeight; ++y)
    for (int x = 0; x < kPanelWidth; ++x)
      reinterpret_cast<std::uint32_t*>(pixels + y * pitch)[x] = 0xFFFFFFFF;
  put(0, 0, kPanelWidth, kPanelHeight);
  xcb_flush(c);
  const xcb_rectangle_t around[] = {
      {kPanelWidth, 0, static_cast<std::uint16_t>(width - kPanelWidth), kPanelHeight},
      {0, kPanelHeight, static_cast<std::uint16_t>(width),
       static_cast<std::uint16_t>(height - kPanelHeight)}};
  xcb_change_window_attributes(c, window, XCB_CW_BACK_PIXEL, &black);
  xcb_poly_fill_rectangle(c, window, gc, 2, around);
  xcb_flush(c);
  // At the first idle moment 20 ms after the first frame, as Spots: given at once, the pages
  // would hold the server (and the frame's showing) for milliseconds.
  pollfd connection{.fd = xcb_get_file_descriptor(c), .events = POLLIN, .revents = 0};
  if (!untouched && bytes <= std::size_t{32} << 20 && poll(&connection, 1, 20) == 0) {
    const long page = sysconf(_SC_PAGESIZE);
    for (std::size_t at = 0; at < bytes; at += static_cast<std::size_t>(page))
      pixels[at] = pixels[at];
    // The server maps its side as it reads: one put of all below the panel, black on black.
    put(0, kPanelHeight, width, height - kPanelHeight);
    xcb_flush(c);
  }

  const std::vector<std::uint32_t> spot = SpotSquare();
  std::vector<xcb_rectangle_t> drawn;
  while (xcb_generic_event_t* e = xcb_wait_for_event(c)) {
    const auto type = e->response_type & 0x7F;
    if (type == XCB_EXPOSE) {
      put(0, 0, kPanelWidth, kPanelHeight);
      for (const xcb_rectangle_t& r : drawn) put(r.x, r.y, r.width, r.height);
    } else if (type == XCB_BUTTON_RELEASE) {
      const auto* b = reinterpret_cast<xcb_button_release_event_t*>(e);
      if (b->detail == 1) {
        const SpotBox box =
            DrawSpotSquare(spot, pixels, pitch, width, height, b->event_x, b->event_y);
        if (!box.Empty()) {
          const int w = box.right - box.left, h = box.bottom - box.top;
          put(box.left, box.top, w, h);
          drawn.push_back({static_cast<std::int16_t>(box.left), static_cast<std::int16_t>(box.top),
                           static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h)});
        }
      } else if (b->detail == 3 && !drawn.empty()) {
        for (const xcb_rectangle_t& r : drawn)
          for (int y = r.y; y < r.y + r.height; ++y)
            std::memset(pixels + y * pitch + r.x * 4, 0, static_cast<std::size_t>(r.width) * 4);
        xcb_poly_fill_rectangle(c, window, gc, static_cast<std::uint32_t>(drawn.size()),
                                drawn.data());
        drawn.clear();
      }
    }
    std::free(e);
    xcb_flush(c);
  }
  return 0;
}
