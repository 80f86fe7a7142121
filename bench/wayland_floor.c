/* SPDX-License-Identifier: MIT */
/* The Wayland floor of the window benchmarks: Spots' job with nothing but libwayland-client,
 * xdg-shell and wl_shm, in C. One maximised toplevel in device pixels at the largest output's
 * scale, whose first frame is the panel (white, where Spots' is) on black. A left click draws
 * a spot of radius 100 where it is released and damages its square alone; a right click
 * blacks out where spots were. No spacing rule, no panel text: what no program that shows
 * spots on Wayland can do without.
 *
 * By default one buffer, drawn into even while the compositor holds it: the limit of a
 * click. `--two-buffers` keeps the rule that a held buffer is not drawn into: two buffers of
 * the window's size in one memfd, each brought up to date from the other before it is drawn
 * into, by copying what was drawn there since it was last shown; a click waits while both are
 * held. A picture up to a 4K screen's gets its pages at the first idle moment at least 20 ms
 * after the first frame, and the second buffer its own when it is first needed, as Spots' does;
 * `--untouched` leaves them to the first touch (a new memfd reads as black). */
#define _GNU_SOURCE
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>

#include "spot_square.h"
#include "xdg-shell-client-protocol.h"

enum { kPanelWidth = 48, kPanelHeight = 18, kMostBoxes = 4096, kMostOutputs = 16 };

typedef struct Buffer {
  struct wl_buffer* buffer;
  char* pixels;
  int held;
  /* What it lacks of the picture: boxes drawn into the other since it was last shown; all of
   * it where they are too many to list. */
  SpotBox behind[kMostBoxes];
  int behind_count, behind_all;
} Buffer;

static struct wl_compositor* compositor;
static struct wl_shm* shm;
static struct xdg_wm_base* shell;
static struct wl_seat* seat;
static struct wl_pointer* pointer;
static struct wl_output* outputs[kMostOutputs];
static int output_count, scale = 1, configured, running = 1;
static int points_width, points_height;
static struct wl_surface* surface;
static struct wl_shm_pool* pool;
static int fd = -1;
static int two_buffers, untouched;
static Buffer buffers[2];
static int drawing = 0; /* the buffer the picture is drawn into */
static int pixel_width, pixel_height, pitch;
static size_t bytes, second_offset;
static int pointer_x, pointer_y;
static uint32_t spot[kSpotSide * kSpotSide];
static SpotBox drawn[kMostBoxes];
static int drawn_count;
/* Clicks that came while both buffers were held: 1 left, 3 right, with their places. */
static struct { int button, x, y; } waiting[kMostBoxes];
static int waiting_count;

static void Released(void* data, struct wl_buffer* b) {
  (void)b;
  ((Buffer*)data)->held = 0;
}
static const struct wl_buffer_listener buffer_listener = {.release = Released};

static int MakeSecond(void) {
  const size_t page = (size_t)sysconf(_SC_PAGESIZE);
  second_offset = (bytes + page - 1) / page * page;
  if (ftruncate(fd, (off_t)(second_offset + bytes)) != 0) return 0;
  char* at = mmap(NULL, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, (off_t)second_offset);
  if (at == MAP_FAILED) return 0;
  wl_shm_pool_resize(pool, (int32_t)(second_offset + bytes));
  if (!untouched && bytes <= (size_t)3840 * 2160 * 4) GivePages(at, bytes);
  buffers[1].pixels = at;
  buffers[1].buffer = wl_shm_pool_create_buffer(pool, (int32_t)second_offset, pixel_width,
                                                pixel_height, pitch, WL_SHM_FORMAT_XRGB8888);
  wl_buffer_add_listener(buffers[1].buffer, &buffer_listener, &buffers[1]);
  /* New memory is black: it lacks what was drawn. */
  memcpy(buffers[1].behind, drawn, sizeof(SpotBox) * (size_t)drawn_count);
  buffers[1].behind_count = drawn_count;
  return 1;
}

static void Lacks(Buffer* b, SpotBox box) {
  if (b->behind_all) return;
  if (b->behind_count == kMostBoxes) {
    b->behind_all = 1;
    return;
  }
  b->behind[b->behind_count++] = box;
}

static void CopyBox(char* to, const char* from, SpotBox box) {
  for (int y = box.top; y < box.bottom; ++y)
    memcpy(to + (size_t)y * (size_t)pitch + (size_t)box.left * 4,
           from + (size_t)y * (size_t)pitch + (size_t)box.left * 4,
           (size_t)(box.right - box.left) * 4);
}

/* The buffer to draw into next, brought up to date; null while both are held. */
static Buffer* Drawable(void) {
  if (!two_buffers) return &buffers[0];
  Buffer* b = &buffers[drawing];
  if (!b->held) return b;
  Buffer* other = &buffers[1 - drawing];
  if (other->buffer == NULL && !MakeSecond()) return b;
  if (other->held) return NULL;
  if (other->behind_all) {
    memcpy(other->pixels, b->pixels, bytes);
  } else {
    for (int i = 0; i < other->behind_count; ++i)
      CopyBox(other->pixels, b->pixels, other->behind[i]);
  }
  other->behind_count = other->behind_all = 0;
  drawing = 1 - drawing;
  return other;
}

static void Damage(SpotBox box) {
  wl_surface_damage_buffer(surface, box.left, box.top, box.right - box.left, box.bottom - box.top);
  if (two_buffers && buffers[1 - drawing].buffer != NULL) Lacks(&buffers[1 - drawing], box);
}

static void Commit(Buffer* b) {
  wl_surface_attach(surface, b->buffer, 0, 0);
  wl_surface_commit(surface);
  b->held = 1;
}

/* A click: done at once, or kept until a buffer is let go of. */
static void Act(int button, int x, int y) {
  Buffer* b = Drawable();
  if (b == NULL) {
    if (waiting_count < kMostBoxes) {
      waiting[waiting_count].button = button;
      waiting[waiting_count].x = x;
      waiting[waiting_count].y = y;
      ++waiting_count;
    }
    return;
  }
  if (button == 1) {
    const SpotBox box = DrawSpotSquare(spot, b->pixels, pitch, pixel_width, pixel_height, x, y);
    if (SpotBoxEmpty(box)) return;
    if (drawn_count < kMostBoxes) drawn[drawn_count++] = box;
    Damage(box);
  } else {
    if (drawn_count == 0) return;
    for (int i = 0; i < drawn_count; ++i) {
      for (int row = drawn[i].top; row < drawn[i].bottom; ++row)
        memset(b->pixels + (size_t)row * (size_t)pitch + (size_t)drawn[i].left * 4, 0,
               (size_t)(drawn[i].right - drawn[i].left) * 4);
      Damage(drawn[i]);
    }
    drawn_count = 0;
  }
  Commit(b);
}

static void ActOnWaiting(void) {
  int done = 0;
  while (done < waiting_count && Drawable() != NULL) {
    Act(waiting[done].button, waiting[done].x, waiting[done].y);
    ++done;
  }
  memmove(waiting, waiting + done, sizeof waiting[0] * (size_t)(waiting_count - done));
  waiting_count -= done;
}

static long long NowMs(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

static int DevicePixel(wl_fixed_t at) {
  return (int)(((long long)at * scale + 128) >> 8);
}

static void PointerEnter(void* d, struct wl_pointer* p, uint32_t serial, struct wl_surface* s,
                         wl_fixed_t x, wl_fixed_t y) {
  (void)d, (void)p, (void)serial, (void)s;
  pointer_x = DevicePixel(x);
  pointer_y = DevicePixel(y);
}
static void PointerLeave(void* d, struct wl_pointer* p, uint32_t serial, struct wl_surface* s) {
  (void)d, (void)p, (void)serial, (void)s;
}
static void PointerMotion(void* d, struct wl_pointer* p, uint32_t time, wl_fixed_t x,
                          wl_fixed_t y) {
  (void)d, (void)p, (void)time;
  pointer_x = DevicePixel(x);
  pointer_y = DevicePixel(y);
}
static void PointerButton(void* d, struct wl_pointer* p, uint32_t serial, uint32_t time,
                          uint32_t button, uint32_t state) {
  (void)d, (void)p, (void)serial, (void)time;
  if (state != WL_POINTER_BUTTON_STATE_RELEASED || buffers[0].pixels == NULL) return;
  if (button == 0x110)
    Act(1, pointer_x, pointer_y); /* BTN_LEFT */
  else if (button == 0x111)
    Act(3, pointer_x, pointer_y); /* BTN_RIGHT */
}
static void PointerAxis(void* d, struct wl_pointer* p, uint32_t time, uint32_t axis,
                        wl_fixed_t value) {
  (void)d, (void)p, (void)time, (void)axis, (void)value;
}
static const struct wl_pointer_listener pointer_listener = {.enter = PointerEnter,
                                                            .leave = PointerLeave,
                                                            .motion = PointerMotion,
                                                            .button = PointerButton,
                                                            .axis = PointerAxis};

static void SeatCapabilities(void* d, struct wl_seat* s, uint32_t caps) {
  (void)d;
  if ((caps & WL_SEAT_CAPABILITY_POINTER) != 0 && pointer == NULL) {
    pointer = wl_seat_get_pointer(s);
    wl_pointer_add_listener(pointer, &pointer_listener, NULL);
  }
}
static const struct wl_seat_listener seat_listener = {.capabilities = SeatCapabilities};

static void OutputGeometry(void* d, struct wl_output* o, int32_t x, int32_t y, int32_t pw,
                           int32_t ph, int32_t sub, const char* make, const char* model,
                           int32_t transform) {
  (void)d, (void)o, (void)x, (void)y, (void)pw, (void)ph, (void)sub, (void)make, (void)model,
      (void)transform;
}
static void OutputMode(void* d, struct wl_output* o, uint32_t flags, int32_t w, int32_t h,
                       int32_t refresh) {
  (void)d, (void)o, (void)flags, (void)w, (void)h, (void)refresh;
}
static void OutputDone(void* d, struct wl_output* o) {
  (void)d, (void)o;
}
static void OutputScale(void* d, struct wl_output* o, int32_t factor) {
  (void)d, (void)o;
  if (factor > scale) scale = factor;
}
static const struct wl_output_listener output_listener = {
    .geometry = OutputGeometry, .mode = OutputMode, .done = OutputDone, .scale = OutputScale};

static void Ping(void* d, struct xdg_wm_base* s, uint32_t serial) {
  (void)d;
  xdg_wm_base_pong(s, serial);
}
static const struct xdg_wm_base_listener shell_listener = {.ping = Ping};

static void SurfaceConfigure(void* d, struct xdg_surface* s, uint32_t serial) {
  (void)d;
  xdg_surface_ack_configure(s, serial);
  configured = 1;
}
static const struct xdg_surface_listener shell_surface_listener = {.configure = SurfaceConfigure};

static void ToplevelConfigure(void* d, struct xdg_toplevel* t, int32_t w, int32_t h,
                              struct wl_array* states) {
  (void)d, (void)t, (void)states;
  points_width = w;
  points_height = h;
}
static void ToplevelClose(void* d, struct xdg_toplevel* t) {
  (void)d, (void)t;
  running = 0;
}
static const struct xdg_toplevel_listener toplevel_listener = {.configure = ToplevelConfigure,
                                                               .close = ToplevelClose};

static void Global(void* d, struct wl_registry* r, uint32_t name, const char* interface,
                   uint32_t version) {
  (void)d;
  if (strcmp(interface, wl_compositor_interface.name) == 0) {
    compositor = wl_registry_bind(r, name, &wl_compositor_interface, version < 4 ? version : 4);
  } else if (strcmp(interface, wl_shm_interface.name) == 0) {
    shm = wl_registry_bind(r, name, &wl_shm_interface, 1);
  } else if (strcmp(interface, xdg_wm_base_interface.name) == 0) {
    shell = wl_registry_bind(r, name, &xdg_wm_base_interface, 1);
  } else if (strcmp(interface, wl_seat_interface.name) == 0 && seat == NULL) {
    seat = wl_registry_bind(r, name, &wl_seat_interface, 1);
  } else if (strcmp(interface, wl_output_interface.name) == 0 && output_count < kMostOutputs) {
    outputs[output_count++] = wl_registry_bind(r, name, &wl_output_interface, 2);
  }
}
static void GlobalRemove(void* d, struct wl_registry* r, uint32_t name) {
  (void)d, (void)r, (void)name;
}
static const struct wl_registry_listener registry_listener = {.global = Global,
                                                              .global_remove = GlobalRemove};

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    untouched |= strcmp(argv[i], "--untouched") == 0;
    two_buffers |= strcmp(argv[i], "--two-buffers") == 0;
  }
  struct wl_display* display = wl_display_connect(NULL);
  if (display == NULL) {
    fprintf(stderr, "wayland_floor: no compositor\n");
    return 1;
  }
  wl_registry_add_listener(wl_display_get_registry(display), &registry_listener, NULL);
  wl_display_roundtrip(display);
  if (compositor == NULL || shm == NULL || shell == NULL) {
    fprintf(stderr, "wayland_floor: the compositor lacks wl_shm or xdg_wm_base\n");
    return 1;
  }
  for (int i = 0; i < output_count; ++i) wl_output_add_listener(outputs[i], &output_listener, NULL);
  xdg_wm_base_add_listener(shell, &shell_listener, NULL);
  if (seat != NULL) wl_seat_add_listener(seat, &seat_listener, NULL);
  wl_display_roundtrip(display); /* the outputs' scales */

  surface = wl_compositor_create_surface(compositor);
  struct xdg_surface* shell_surface = xdg_wm_base_get_xdg_surface(shell, surface);
  xdg_surface_add_listener(shell_surface, &shell_surface_listener, NULL);
  struct xdg_toplevel* toplevel = xdg_surface_get_toplevel(shell_surface);
  xdg_toplevel_add_listener(toplevel, &toplevel_listener, NULL);
  xdg_toplevel_set_app_id(toplevel, "wayland_floor");
  xdg_toplevel_set_title(toplevel, "Form1");
  xdg_toplevel_set_maximized(toplevel);
  wl_surface_commit(surface);
  while (!configured && wl_display_dispatch(display) >= 0) {
  }

  /* The picture: one memfd in device pixels, the second buffer after the first. */
  if (points_width <= 0 || points_height <= 0) {
    points_width = 688 / scale;
    points_height = 446 / scale;
  }
  pixel_width = points_width * scale;
  pixel_height = points_height * scale;
  pitch = pixel_width * 4;
  bytes = (size_t)pitch * (size_t)pixel_height;
  fd = memfd_create("wayland-floor", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, (off_t)bytes) != 0) return 1;
  buffers[0].pixels = mmap(NULL, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (buffers[0].pixels == MAP_FAILED) return 1;
  pool = wl_shm_create_pool(shm, fd, (int32_t)bytes);
  buffers[0].buffer =
      wl_shm_pool_create_buffer(pool, 0, pixel_width, pixel_height, pitch, WL_SHM_FORMAT_XRGB8888);
  wl_buffer_add_listener(buffers[0].buffer, &buffer_listener, &buffers[0]);
  SpotSquare(spot);

  /* The first frame: the panel on black. */
  for (int row = 0; row < kPanelHeight; ++row)
    for (int col = 0; col < kPanelWidth; ++col)
      ((uint32_t*)(buffers[0].pixels + row * pitch))[col] = 0xFFFFFFFF;
  wl_surface_set_buffer_scale(surface, scale);
  wl_surface_damage_buffer(surface, 0, 0, pixel_width, pixel_height);
  Commit(&buffers[0]);
  wl_display_flush(display);
  /* At the first idle moment at least 20 ms after the first frame, as Spots. */
  const long long first_frame = NowMs();
  int pages_due = !untouched && bytes <= (size_t)3840 * 2160 * 4;
  while (running && pages_due) {
    if (wl_display_dispatch_pending(display) < 0) return 1;
    if (waiting_count > 0) ActOnWaiting();
    wl_display_flush(display);
    const long long wait = first_frame + 20 - NowMs();
    if (wait <= 0) {
      GivePages(buffers[0].pixels, bytes);
      pages_due = 0;
      break;
    }
    if (wl_display_prepare_read(display) != 0) continue;
    struct pollfd connection = {wl_display_get_fd(display), POLLIN, 0};
    if (poll(&connection, 1, (int)wait) > 0)
      wl_display_read_events(display);
    else
      wl_display_cancel_read(display);
  }

  while (running && wl_display_dispatch(display) >= 0) {
    if (waiting_count > 0) ActOnWaiting();
  }
  wl_display_disconnect(display);
  return 0;
}
