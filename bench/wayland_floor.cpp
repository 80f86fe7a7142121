// SPDX-License-Identifier: MIT
// The Wayland floor of the window benchmarks: Spots' job with nothing but libwayland-client,
// xdg-shell and one wl_shm buffer. One maximised toplevel in device pixels at the largest
// output's scale, whose first frame is the panel (white, where Spots' is) on black. A left
// click draws a spot of radius 100 where it is released and damages its square alone; a
// right click blacks out where spots were. No spacing rule, no panel text, no second buffer:
// what no program that shows spots on Wayland can do without.
//
// The buffer's pages are all written before the first frame; `--untouched` leaves them to
// the first touch (a new memfd reads as black).
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "spot_square.h"
#include "xdg-shell-client-protocol.h"

namespace {

constexpr int kPanelWidth = 48, kPanelHeight = 18;

// main owns the one Floor on its stack and hands its address to the listeners as their data
// pointer. The callbacks run on the main thread, inside the roundtrips and dispatches, so no field
// needs a lock.
struct Floor {
  wl_compositor* compositor = nullptr;
  wl_shm* shm = nullptr;
  xdg_wm_base* shell = nullptr;
  wl_seat* seat = nullptr;
  wl_pointer* pointer = nullptr;
  std::vector<wl_output*> outputs;
  // Starts at 1 for outputs that send no scale event; the output listener only ever raises it.
  int scale = 1;
  bool configured = false;
  int width = 0, height = 0;  // points, as configured
  // The picture, once shown.
  wl_surface* surface = nullptr;
  wl_buffer* buffer = nullptr;
  // Null until main maps the picture, which is how Button knows that there is nothing to draw on
  // yet.
  char* pixels = nullptr;
  int pixel_width = 0, pixel_height = 0;
  int x = 0, y = 0;  // the pointer, in device pixels
  std::vector<std::uint32_t> spot = SpotSquare();
  // The boxes drawn since the last clear, so that a clear costs only what was drawn.
  std::vector<SpotBox> drawn;
  bool running = true;
};

// Zeroes a listener so that entries left unset are null. libwayland aborts when an event arrives
// for a null entry, so the handlers filled in below must cover each event of the version bound in
// BindGlobal.
template <class Listener>
Listener Empty() {
  Listener l;
  std::memset(&l, 0, sizeof l);
  return l;
}

// The buffer is attached again although it is the same one: the benchmark counts a commit as a
// frame only after an attach. Damage is in buffer pixels, so no division by the scale is needed.
// The requests are only queued here; the next dispatch sends them.
void Show(Floor& f, const SpotBox& box) {
  wl_surface_attach(f.surface, f.buffer, 0, 0);
  wl_surface_damage_buffer(f.surface, box.left, box.top, box.right - box.left,
                           box.bottom - box.top);
  wl_surface_commit(f.surface);
}

void Button(Floor& f, std::uint32_t button, std::uint32_t state) {
  if (state != WL_POINTER_BUTTON_STATE_RELEASED || f.pixels == nullptr) return;
  const int pitch = f.pixel_width * 4;
  if (button == 0x110) {  // BTN_LEFT
    // A button event carries no position, so the spot goes where the last enter or motion left the
    // pointer.
    const SpotBox box =
        DrawSpotSquare(f.spot, f.pixels, pitch, f.pixel_width, f.pixel_height, f.x, f.y);
    // An empty box leaves nothing to show now or to black out later, so nothing is committed.
    if (box.Empty()) return;
    f.drawn.push_back(box);
    Show(f, box);
  } else if (button == 0x111 && !f.drawn.empty()) {  // BTN_RIGHT
    // One attach and one commit cover the whole clear: after 40 spots, the 40 damaged boxes reach
    // the screen together.
    wl_surface_attach(f.surface, f.buffer, 0, 0);
    for (const SpotBox& b : f.drawn) {
      // Right and bottom are exclusive. With a pitch of 7680, row 200 of a box whose left is 50
      // starts at byte 200 * 7680 + 50 * 4 = 1536200. Zero bytes are black in XRGB8888.
      for (int row = b.top; row < b.bottom; ++row)
        std::memset(f.pixels + row * pitch + b.left * 4, 0,
                    static_cast<std::size_t>(b.right - b.left) * 4);
      wl_surface_damage_buffer(f.surface, b.left, b.top, b.right - b.left, b.bottom - b.top);
    }
    wl_surface_commit(f.surface);
    // With the list empty, another right click commits nothing until a new spot is drawn.
    f.drawn.clear();
  }
}

void BindGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                std::uint32_t version) {
  auto& f = *static_cast<Floor*>(data);
  const std::string_view i(interface);
  // Binding above the advertised version is a protocol error, and binding above `most` could bring
  // events that the listeners have no handler for; hence the smaller of the two.
  auto bind = [&](const wl_interface* type, std::uint32_t most) {
    return wl_registry_bind(registry, name, type, std::min(version, most));
  };
  if (i == wl_compositor_interface.name) {
    // Version 4 is the one that brings wl_surface_damage_buffer, which Show and Button use.
    f.compositor = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
  } else if (i == wl_shm_interface.name) {
    f.shm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
  } else if (i == xdg_wm_base_interface.name) {
    // The first seat is kept and later ones are ignored.
    f.shell = static_cast<xdg_wm_base*>(bind(&xdg_wm_base_interface, 1));
  } else if (i == wl_seat_interface.name && f.seat == nullptr) {
    f.seat = static_cast<wl_seat*>(bind(&wl_seat_interface, 1));
  } else if (i == wl_output_interface.name) {
    // Version 2 brings the scale event.
    f.outputs.push_back(static_cast<wl_output*>(bind(&wl_output_interface, 2)));
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool untouched = argc > 1 && std::string_view(argv[1]) == "--untouched";
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "wayland_floor: no compositor\n");
    return 1;
  }
  Floor f;
  // libwayland keeps the pointer to a listener and does not copy it, so the listeners are static.
  static const wl_registry_listener registry_listener = [] {
    auto l = Empty<wl_registry_listener>();
    l.global = BindGlobal;
    l.global_remove = [](void*, wl_registry*, std::uint32_t) {};
    return l;
  }();
  wl_registry_add_listener(wl_display_get_registry(display), &registry_listener, &f);
  // Returns once the globals present at the start have been through BindGlobal; before that, the
  // null checks below would mean nothing.
  wl_display_roundtrip(display);
  if (f.compositor == nullptr || f.shm == nullptr || f.shell == nullptr) {
    std::fprintf(stderr, "wayland_floor: the compositor lacks wl_shm or xdg_wm_base\n");
    return 1;
  }

  static const wl_output_listener output_listener = [] {
    auto l = Empty<wl_output_listener>();
    l.geometry = [](void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                    std::int32_t, const char*, const char*, std::int32_t) {};
    l.mode = [](void*, wl_output*, std::uint32_t, std::int32_t, std::int32_t, std::int32_t) {};
    l.done = [](void*, wl_output*) {};
    l.scale = [](void* data, wl_output*, std::int32_t scale) {
      auto& fl = *static_cast<Floor*>(data);
      // The largest scale wins: outputs at 1 and 2 give 2, in whichever order they report.
      fl.scale = std::max(fl.scale, static_cast<int>(scale));
    };
    return l;
  }();
  for (wl_output* o : f.outputs) wl_output_add_listener(o, &output_listener, &f);
  static const xdg_wm_base_listener shell_listener = [] {
    auto l = Empty<xdg_wm_base_listener>();
    // A client that leaves pings unanswered may be treated as hung.
    l.ping = [](void*, xdg_wm_base* shell, std::uint32_t serial) {
      xdg_wm_base_pong(shell, serial);
    };
    return l;
  }();
  xdg_wm_base_add_listener(f.shell, &shell_listener, &f);
  static const wl_pointer_listener pointer_listener = [] {
    auto l = Empty<wl_pointer_listener>();
    l.enter = [](void* data, wl_pointer*, std::uint32_t, wl_surface*, wl_fixed_t x, wl_fixed_t y) {
      auto& fl = *static_cast<Floor*>(data);
      // Positions come in points as 24.8 fixed point and are rounded after scaling: 100.5 at scale
      // 2 is device pixel 201. Enter must set them too, as a click can follow it without any
      // motion.
      fl.x = static_cast<int>(std::lround(wl_fixed_to_double(x) * fl.scale));
      fl.y = static_cast<int>(std::lround(wl_fixed_to_double(y) * fl.scale));
    };
    l.leave = [](void*, wl_pointer*, std::uint32_t, wl_surface*) {};
    l.motion = [](void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
      auto& fl = *static_cast<Floor*>(data);
      fl.x = static_cast<int>(std::lround(wl_fixed_to_double(x) * fl.scale));
      fl.y = static_cast<int>(std::lround(wl_fixed_to_double(y) * fl.scale));
    };
    l.button = [](void* data, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t button,
                  std::uint32_t state) { Button(*static_cast<Floor*>(data), button, state); };
    l.axis = [](void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {};
    return l;
  }();
  static const wl_seat_listener seat_listener = [] {
    auto l = Empty<wl_seat_listener>();
    l.capabilities = [](void* data, wl_seat* seat, std::uint32_t caps) {
      auto& fl = *static_cast<Floor*>(data);
      // Capabilities may be sent more than once; the null check keeps a second pointer, and with
      // it doubled clicks, from being made.
      if ((caps & WL_SEAT_CAPABILITY_POINTER) != 0 && fl.pointer == nullptr) {
        fl.pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(fl.pointer, &pointer_listener, &fl);
      }
    };
    return l;
  }();
  if (f.seat != nullptr) wl_seat_add_listener(f.seat, &seat_listener, &f);
  // Must follow the adding of the listeners, since events for an object without one are dropped,
  // and come before the picture's size is worked out from the scale.
  wl_display_roundtrip(display);  // the outputs' scales

  f.surface = wl_compositor_create_surface(f.compositor);
  static const wl_surface_listener surface_listener = [] {
    auto l = Empty<wl_surface_listener>();
    l.enter = [](void*, wl_surface*, wl_output*) {};
    l.leave = [](void*, wl_surface*, wl_output*) {};
    return l;
  }();
  wl_surface_add_listener(f.surface, &surface_listener, &f);
  xdg_surface* shell_surface = xdg_wm_base_get_xdg_surface(f.shell, f.surface);
  static const xdg_surface_listener shell_surface_listener = [] {
    auto l = Empty<xdg_surface_listener>();
    // This event closes a configure sequence, after the toplevel's own has stored the size, so
    // `configured` means that width and height are in. The acknowledgement must precede the commit
    // of the first buffer.
    l.configure = [](void* data, xdg_surface* s, std::uint32_t serial) {
      xdg_surface_ack_configure(s, serial);
      static_cast<Floor*>(data)->configured = true;
    };
    return l;
  }();
  xdg_surface_add_listener(shell_surface, &shell_surface_listener, &f);
  xdg_toplevel* toplevel = xdg_surface_get_toplevel(shell_surface);
  static const xdg_toplevel_listener toplevel_listener = [] {
    auto l = Empty<xdg_toplevel_listener>();
    l.configure = [](void* data, xdg_toplevel*, std::int32_t width, std::int32_t height,
                     wl_array*) {
      auto& fl = *static_cast<Floor*>(data);
      fl.width = width;
      fl.height = height;
    };
    l.close = [](void* data, xdg_toplevel*) { static_cast<Floor*>(data)->running = false; };
    return l;
  }();
  xdg_toplevel_add_listener(toplevel, &toplevel_listener, &f);
  xdg_toplevel_set_app_id(toplevel, "wayland_floor");
  xdg_toplevel_set_title(toplevel, "Form1");
  xdg_toplevel_set_maximized(toplevel);
  // A commit without a buffer, which xdg-shell requires before it sends the first configure;
  // attaching one sooner is a protocol error. The maximised request goes before it so that the
  // first size can already be the maximised one.
  wl_surface_commit(f.surface);
  while (!f.configured && wl_display_dispatch(display) >= 0) {
  }

  // The picture: one memfd in device pixels.
  if (f.width <= 0 || f.height <= 0) f.width = 688 / f.scale, f.height = 446 / f.scale;
  // At scale 2, 960 by 540 points give 1920 by 1080 pixels, a pitch of 7680 and 8294400 bytes.
  f.pixel_width = f.width * f.scale;
  f.pixel_height = f.height * f.scale;
  const int pitch = f.pixel_width * 4;
  const std::size_t bytes =
      static_cast<std::size_t>(pitch) * static_cast<std::size_t>(f.pixel_height);
  const int fd = memfd_create("wayland-floor", MFD_CLOEXEC);
  // A new memfd has no length; touching the mapping beyond the file's end would raise SIGBUS.
  if (fd < 0 || ftruncate(fd, static_cast<off_t>(bytes)) != 0) return 1;
  // Shared, so that what is drawn here is what the compositor reads through the same descriptor.
  f.pixels = static_cast<char*>(mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
  if (f.pixels == MAP_FAILED) return 1;
  wl_shm_pool* pool = wl_shm_create_pool(f.shm, fd, static_cast<std::int32_t>(bytes));
  f.buffer = wl_shm_pool_create_buffer(pool, 0, f.pixel_width, f.pixel_height, pitch,
                                       WL_SHM_FORMAT_XRGB8888);
  if (!untouched) {
    const long page = sysconf(_SC_PAGESIZE);
    // One write is enough to bring in a page: 2025 writes for 8294400 bytes at 4096 a page.
    // Writing zero keeps the picture black.
    for (std::size_t at = 0; at < bytes; at += static_cast<std::size_t>(page)) f.pixels[at] = 0;
  }

  // The first frame: the panel on black.
  for (int row = 0; row < kPanelHeight; ++row)
    for (int col = 0; col < kPanelWidth; ++col)
      reinterpret_cast<std::uint32_t*>(f.pixels + row * pitch)[col] = 0xFFFFFFFF;
  // Pending until the commit in Show, and kept for later frames. Without it a picture at scale 2
  // would be taken as twice as wide and high in points.
  wl_surface_set_buffer_scale(f.surface, f.scale);
  Show(f, {0, 0, f.pixel_width, f.pixel_height});

  // Each dispatch first sends the queued requests, then waits for events; clicks are handled in
  // here. It ends on the toplevel's close or a lost connection.
  while (f.running && wl_display_dispatch(display) >= 0) {
  }
  // Not reached when the benchmark stops the program: no handler is installed for SIGTERM, so the
  // signal ends the process at once.
  wl_display_disconnect(display);
  return 0;
}
