// SPDX-License-Identifier: MIT
// The program's windows as xdg toplevels: made, configured by the compositor and
// acknowledged with the first frame of the size asked, shown, and destroyed.
#include "fractional-scale-v1-client-protocol.h"
#include "platform/wayland/wayland_backend.h"
#include "viewporter-client-protocol.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace {

void XdgSurfaceConfigure(void* data, xdg_surface* xdg, std::uint32_t serial) {
  auto* w = static_cast<TWaylandToplevel*>(data);
  const int width = w->width, height = w->height;
  const bool first = !w->configured;
  w->configured = true;
  // Only the latest serial is kept. Where several configures come before a frame, acknowledging
  // the last one answers the earlier ones too.
  w->serial = serial;
  Recompute(*w, !first);
  if (!first && width == w->width && height == w->height && w->picture != nullptr) {
    // Nothing to draw anew: acknowledged at once.
    xdg_surface_ack_configure(xdg, serial);
    w->ack_due = false;
    // No new buffer is attached, but the acknowledged state takes effect only with a commit.
    wl_surface_commit(w->surface);
  } else {
    // With the first frame of its size.
    w->ack_due = true;
  }
}
const xdg_surface_listener kXdgSurfaceListener = [] {
  xdg_surface_listener l{};
  l.configure = XdgSurfaceConfigure;
  return l;
}();

void ToplevelConfigure(void* data, xdg_toplevel*, std::int32_t width, std::int32_t height,
                       wl_array* states) {
  auto* w = static_cast<TWaylandToplevel*>(data);
  // Each configure carries the whole set of states, so one that is missing has ended.
  w->fills_an_output = false;
  const auto* state = static_cast<const std::uint32_t*>(states->data);
  // The array's size is in bytes: 8 bytes are two states.
  for (std::size_t i = 0; i < states->size / sizeof *state; ++i)
    if (state[i] == XDG_TOPLEVEL_STATE_MAXIMIZED || state[i] == XDG_TOPLEVEL_STATE_FULLSCREEN)
      w->fills_an_output = true;
  // A size beyond any screen is no size to draw at; the window then keeps its own.
  constexpr int kLargest = 32767;
  // 0 stands for no size asked, which is also how the compositor leaves the choice to the client.
  // Each side is judged by itself: 40000 by 600 is kept as 0 by 600.
  w->asked_width = width > 0 && width <= kLargest ? width : 0;
  w->asked_height = height > 0 && height <= kLargest ? height : 0;
}
void ToplevelClose(void* data, xdg_toplevel*) {
  // Only queued: the window stays until CloseToplevel is called.
  static_cast<TWaylandToplevel*>(data)->pending.Push({.kind = TWindowEvent::Close});
}
void ToplevelBounds(void*, xdg_toplevel*, std::int32_t, std::int32_t) {}
void ToplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}
// Every member filled, as each listener's are (wayland_scale.cpp says why).
const xdg_toplevel_listener kToplevelListener = [] {
  xdg_toplevel_listener l{};
  l.configure = ToplevelConfigure;
  l.close = ToplevelClose;
  l.configure_bounds = ToplevelBounds;
  l.wm_capabilities = ToplevelCapabilities;
  return l;
}();

void DecorationMode(void*, zxdg_toplevel_decoration_v1*, std::uint32_t) {}
const zxdg_toplevel_decoration_v1_listener kDecorationListener = [] {
  zxdg_toplevel_decoration_v1_listener l{};
  l.configure = DecorationMode;
  return l;
}();

}  // namespace

// Acknowledgement, scale and picture are all set before the one commit, which applies them
// together, so that no frame appears at a mix of old and new.
void ShowOnToplevel(TWaylandBackend& s, TWaylandToplevel& w, const TChanges& changes) {
  if (w.surface == nullptr) return;
  // While the image still has its old size the acknowledgement stays due: a frame of 800 by 600
  // must not answer a configure for 1000 by 600. Without a picture there is no frame to wait for.
  if (w.ack_due && (w.picture == nullptr ||
                    (w.form->Image().Width() == w.width && w.form->Image().Height() == w.height))) {
    xdg_surface_ack_configure(w.xdg, w.serial);
    w.ack_due = false;
  }
  // A new scale, or a new picture, is shown whole.
  const bool whole = w.scale_due;
  if (w.scale_due) {
    w.scale_due = false;
    const bool buffer_scale = TakesBufferScale(s);
    // The two ways exclude each other: with the viewport the buffer scale goes back to 1, and
    // without it a destination set earlier is unset by -1, -1. The scale is in 120ths, so 240
    // gives a buffer scale of 2.
    if (w.through_viewport) {
      if (buffer_scale) wl_surface_set_buffer_scale(w.surface, 1);
      wp_viewport_set_destination(w.viewport, w.points_width, w.points_height);
    } else {
      if (w.viewport != nullptr) wp_viewport_set_destination(w.viewport, -1, -1);
      if (buffer_scale) wl_surface_set_buffer_scale(w.surface, w.scale120 / 120);
    }
  }
  // A whole showing goes ahead even with no changes. Version 4 is where wl_surface gained damage
  // in buffer coordinates.
  const bool shown = w.picture != nullptr && (whole || !changes.IsEmpty()) &&
                     w.picture->Show(w.surface, changes, s.compositor_version >= 4, whole);
  // A new scale is committed even when no picture was put, since its requests wait for a commit.
  if (!shown && !whole && !w.ack_due) return;
  wl_surface_commit(w.surface);
  Flush(s);
  // The pointer's picture once the first frame is out, which then shows sooner.
  if (!s.cursor_tried) {
    LoadCursor(s);
    Flush(s);
  }
}

// Returns once the first configure has come, with its acknowledgement still due at the first
// frame. The listeners keep the address of `w`, so it must not move while the window is open.
void OpenToplevel(TWaylandBackend& s, TWaylandToplevel& w, TForm& form,
                  const TWaylandToplevel* parent) {
  const TFormProperties& p = form.Properties;
  w.b = &s;
  w.form = &form;
  w.restored_width = p.ClientWidth;
  w.restored_height = p.ClientHeight;
  w.picture = std::make_unique<TWaylandPicture>(s.shm);
  w.surface = wl_compositor_create_surface(s.compositor);
  WatchSurface(w);
  if (s.viewporter != nullptr) w.viewport = wp_viewporter_get_viewport(s.viewporter, w.surface);
  w.xdg = xdg_wm_base_get_xdg_surface(s.wm_base, w.surface);
  xdg_surface_add_listener(w.xdg, &kXdgSurfaceListener, &w);
  w.toplevel = xdg_surface_get_toplevel(w.xdg);
  xdg_toplevel_add_listener(w.toplevel, &kToplevelListener, &w);
  xdg_toplevel_set_title(w.toplevel, p.Caption.c_str());
  xdg_toplevel_set_app_id(w.toplevel, "spots");
  if (parent != nullptr) xdg_toplevel_set_parent(w.toplevel, parent->toplevel);
  // Asked before the first commit, so that the first configure can already bring the maximized
  // size.
  if (p.WindowState == wsMaximized && parent == nullptr) xdg_toplevel_set_maximized(w.toplevel);
  // Where the compositor lets the client choose: its own decorations, of which it draws none.
  if (s.decorations != nullptr && (p.BorderStyle == bsNone || parent != nullptr)) {
    w.decoration = zxdg_decoration_manager_v1_get_toplevel_decoration(s.decorations, w.toplevel);
    zxdg_toplevel_decoration_v1_add_listener(w.decoration, &kDecorationListener, &w);
    // A child window with a border sets no mode, which leaves the choice to the compositor.
    if (p.BorderStyle == bsNone)
      zxdg_toplevel_decoration_v1_set_mode(w.decoration,
                                           ZXDG_TOPLEVEL_DECORATION_V1_MODE_CLIENT_SIDE);
  }
  Recompute(w, false);
  // The first commit must carry no buffer: xdg-shell answers it with the first configure, and a
  // buffer attached before that is a protocol error.
  wl_surface_commit(w.surface);
  while (!w.configured) Read(s, -1);
  w.pending.Clear();
}

// Destroyed from the outermost role inwards, as the protocols require: decoration, toplevel, xdg
// surface, then the wl_surface beneath them. Null members are passed over.
void CloseToplevel(TWaylandToplevel& w) {
  if (w.form != nullptr) w.form->Image().Lend(nullptr, 0, 0, 0);
  w.picture.reset();
  if (w.decoration != nullptr) zxdg_toplevel_decoration_v1_destroy(w.decoration);
  if (w.toplevel != nullptr) xdg_toplevel_destroy(w.toplevel);
  if (w.xdg != nullptr) xdg_surface_destroy(w.xdg);
  if (w.fractional != nullptr) wp_fractional_scale_v1_destroy(w.fractional);
  if (w.viewport != nullptr) wp_viewport_destroy(w.viewport);
  if (w.surface != nullptr) wl_surface_destroy(w.surface);
  // The backend's pointer outlives the reset of everything else.
  TWaylandBackend* b = w.b;
  w = {};
  w.b = b;
}
