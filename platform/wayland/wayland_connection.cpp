// SPDX-License-Identifier: MIT
// The connection to the compositor: its globals as they come and go, and the reading,
// dispatching and flushing of what passes on it.
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fractional-scale-v1-client-protocol.h"
#include "platform/linux/poll_wait.h"
#include "platform/wayland/wayland_backend.h"
#include "platform/wayland/wayland_display.h"
#include "ui/sysutils.h"
#include "viewporter-client-protocol.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace {

// Binds the compositor's globals into one TWaylandBackend and moves events over its connection.
// ConnectBackend registers the registry listener and runs roundtrips, in which Global fills the
// backend's pointers; GlobalRemoved takes the seat or an output away again. After that NextFor
// hands out a window's queued events and calls Read when it has none, and Read's dispatching runs
// the listeners. Where flushing, reading or dispatching fails, the program ends through
// EndWaylandLost; a failed setup is undone by DisconnectBackend and thrown.
void Ping(void*, xdg_wm_base* base, std::uint32_t serial) {
  xdg_wm_base_pong(base, serial);
}
const xdg_wm_base_listener kWmBaseListener = [] {
  xdg_wm_base_listener l{};
  l.ping = Ping;
  return l;
}();

// The globals.

void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
            std::uint32_t version) {
  auto& s = *static_cast<TWaylandBackend*>(data);
  const std::string_view is = interface;
  // Asking for more than the offered version is a protocol error, and going above `most` could
  // bring events the listeners do not expect. With `most` 4, an offer of 6 binds 4 and an offer of
  // 3 binds 3.
  auto bind = [&](const wl_interface* i, std::uint32_t most) {
    return wl_registry_bind(registry, name, i, std::min(version, most));
  };
  if (is == wl_compositor_interface.name && s.compositor == nullptr) {
    s.compositor_version = std::min(version, 4u);
    s.compositor = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
  } else if (is == wl_shm_interface.name && s.shm == nullptr) {
    s.shm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
  } else if (is == xdg_wm_base_interface.name && s.wm_base == nullptr) {
    s.wm_base = static_cast<xdg_wm_base*>(bind(&xdg_wm_base_interface, 1));
    xdg_wm_base_add_listener(s.wm_base, &kWmBaseListener, &s);
  } else if (is == zxdg_decoration_manager_v1_interface.name && s.decorations == nullptr) {
    s.decorations =
        static_cast<zxdg_decoration_manager_v1*>(bind(&zxdg_decoration_manager_v1_interface, 1));
  } else if (is == wp_viewporter_interface.name && s.viewporter == nullptr) {
    s.viewporter = static_cast<wp_viewporter*>(bind(&wp_viewporter_interface, 1));
  } else if (is == wp_fractional_scale_manager_v1_interface.name && s.fractional == nullptr) {
    s.fractional = static_cast<wp_fractional_scale_manager_v1*>(
        bind(&wp_fractional_scale_manager_v1_interface, 1));
  } else if (is == zxdg_output_manager_v1_interface.name && s.xdg_outputs == nullptr) {
    s.xdg_outputs =
        static_cast<zxdg_output_manager_v1*>(bind(&zxdg_output_manager_v1_interface, 2));
    // Globals come in the compositor's own order, so outputs may already be listed when the
    // manager appears; they are caught up here.
    for (const auto& o : s.outputs) WatchXdgOutput(s, *o);
  } else if (is == wl_output_interface.name) {
    auto o = std::make_unique<TWaylandOutput>();
    o->name = name;
    o->output = static_cast<wl_output*>(bind(&wl_output_interface, 2));
    // The output is on the heap, so its address stays the same when the pointer moves into the
    // vector and when the vector grows.
    WatchOutput(s, *o);
    s.outputs.push_back(std::move(o));
  } else if (is == wl_seat_interface.name && s.seat == nullptr) {
    // One seat: a second one's input is not the user's of this one.
    s.seat_name = name;
    // Kept because GlobalRemoved chooses by it how to give the seat up.
    s.seat_version = std::min(version, 5u);
    s.seat = static_cast<wl_seat*>(bind(&wl_seat_interface, 5));
    WatchSeat(s);
  }
}

// A global is told by its number, not its interface. The seat is tried first, then the outputs; a
// number that matches neither is ignored.
void GlobalRemoved(void* data, wl_registry*, std::uint32_t name) {
  auto& s = *static_cast<TWaylandBackend*>(data);
  if (s.seat != nullptr && name == s.seat_name) {
    DropPointer(s);
    DropKeyboard(s);
    DropTouch(s);
    // The release request exists from version 5 on. A seat offered at 7 is bound at 5 and
    // released; one offered at 3 only has its local proxy destroyed.
    if (s.seat_version >= WL_SEAT_RELEASE_SINCE_VERSION)
      wl_seat_release(s.seat);
    else
      wl_seat_destroy(s.seat);
    // Null lets Global take the next seat that is announced.
    s.seat = nullptr;
    return;
  }
  const auto gone = std::find_if(s.outputs.begin(), s.outputs.end(),
                                 [&](const auto& o) { return o->name == name; });
  if (gone == s.outputs.end()) return;
  // The windows hold plain pointers to outputs, so these must go before the erase below frees the
  // output.
  for (TWaylandToplevel* w : {&s.main, s.box})
    if (w != nullptr) std::erase(w->on, gone->get());
  if ((*gone)->xdg != nullptr) zxdg_output_v1_destroy((*gone)->xdg);
  wl_output_destroy((*gone)->output);
  s.outputs.erase(gone);
  RecomputeAll(s);
}
const wl_registry_listener kRegistryListener = [] {
  wl_registry_listener l{};
  l.global = Global;
  l.global_remove = GlobalRemoved;
  return l;
}();

}  // namespace

void Flush(TWaylandBackend& s) {
  // A flush that fails with EAGAIN keeps the unsent rest queued, so the loop picks up where it
  // stopped.
  while (wl_display_flush(s.display) < 0) {
    if (errno != EAGAIN) EndWaylandLost(s.display);
    // The compositor reads slowly: what is sent waits for room, as everything after it does.
    pollfd out{.fd = wl_display_get_fd(s.display), .events = POLLOUT, .revents = 0};
    if (PollWait(&out, 1, -1) < 0) EndWaylandLost(s.display);
  }
}

namespace {

void DispatchPending(TWaylandBackend& s) {
  if (wl_display_dispatch_pending(s.display) < 0) EndWaylandLost(s.display);
  // A buffer let go of is drawn on at once: the next draw is then where no one reads.
  for (TWaylandToplevel* w : {&s.main, s.box})
    if (w != nullptr && w->picture != nullptr && w->form != nullptr)
      w->picture->LeaveHeldBuffer(*w->form->Canvas);
}

}  // namespace

// Reads once, waiting as `ms` says, and dispatches what came. libwayland refuses to prepare a read
// while events are queued, hence the loop that dispatches first. True means the socket had
// something, not that any window got an event.
bool Read(TWaylandBackend& s, int ms) {
  while (wl_display_prepare_read(s.display) != 0) DispatchPending(s);
  // A wait sends what is queued first; a look for more does not: what the events just read
  // asked (a pong) goes with the frame they lead to, in one write.
  if (ms != 0) Flush(s);
  pollfd in{.fd = wl_display_get_fd(s.display), .events = POLLIN, .revents = 0};
  const int ready = PollWait(&in, 1, ms);
  if (ready > 0) {
    if (wl_display_read_events(s.display) < 0) EndWaylandLost(s.display);
  } else {
    // Every prepared read must end in a read or a cancel; a timeout and a failed poll both come
    // here.
    wl_display_cancel_read(s.display);
  }
  // Reading only queues the events; their handlers run here.
  DispatchPending(s);
  return ready > 0;
}

bool NextFor(TWaylandBackend& s, TWaylandToplevel& w, TWindowEvent& event) {
  if (w.pending.Empty()) {
    DispatchPending(s);
    // One read may bring nothing for this window, so looking goes on until it has an event or the
    // socket is empty. With 0 ms it does not wait.
    while (w.pending.Empty() && Read(s, 0)) {
    }
  }
  return w.pending.Pop(event);
}

void ConnectBackend(TWaylandBackend& b) {
  b.display = ConnectWayland();
  b.main.b = &b;
  b.registry = wl_display_get_registry(b.display);
  wl_registry_add_listener(b.registry, &kRegistryListener, &b);
  // The globals, then what the outputs and the seat say of themselves.
  const char* missing = nullptr;
  // The first round's handlers send the binds; the second returns once the compositor has handled
  // those, so the new objects' first events are in.
  for (int round = 0; round < 2 && missing == nullptr; ++round)
    if (wl_display_roundtrip(b.display) < 0) missing = "it does not answer";
  // Only these three are required, and the first one absent is named: without wl_shm and
  // xdg_wm_base, the message says wl_shm.
  if (missing == nullptr)
    missing = b.compositor == nullptr ? "it offers no wl_compositor"
              : b.shm == nullptr      ? "it offers no wl_shm"
              : b.wm_base == nullptr  ? "it offers no xdg_wm_base"
                                      : nullptr;
  if (missing != nullptr) {
    const char* set = std::getenv("WAYLAND_DISPLAY");
    const std::string name = set != nullptr && *set != '\0' ? set : "wayland-0";
    DisconnectBackend(b);
    throw Exception("cannot use the Wayland compositor " + name + ": " + missing);
  }
}

// Also undoes a half-made setup, hence the null checks, but the display must be connected. Objects
// go before the managers and globals they came from.
void DisconnectBackend(TWaylandBackend& b) {
  DropPointer(b);
  DropKeyboard(b);
  DropTouch(b);
  if (b.cursor_surface != nullptr) wl_surface_destroy(b.cursor_surface);
  if (b.cursor_buffer != nullptr) wl_buffer_destroy(b.cursor_buffer);
  if (b.seat != nullptr) wl_seat_destroy(b.seat);
  for (const auto& o : b.outputs) {
    if (o->xdg != nullptr) zxdg_output_v1_destroy(o->xdg);
    wl_output_destroy(o->output);
  }
  b.outputs.clear();
  if (b.xdg_outputs != nullptr) zxdg_output_manager_v1_destroy(b.xdg_outputs);
  if (b.fractional != nullptr) wp_fractional_scale_manager_v1_destroy(b.fractional);
  if (b.viewporter != nullptr) wp_viewporter_destroy(b.viewporter);
  if (b.decorations != nullptr) zxdg_decoration_manager_v1_destroy(b.decorations);
  if (b.wm_base != nullptr) xdg_wm_base_destroy(b.wm_base);
  if (b.shm != nullptr) wl_shm_destroy(b.shm);
  if (b.compositor != nullptr) wl_compositor_destroy(b.compositor);
  if (b.registry != nullptr) wl_registry_destroy(b.registry);
  // Last, since destroying the proxies above still uses the display.
  wl_display_disconnect(b.display);
  b.display = nullptr;
}
