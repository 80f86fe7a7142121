// SPDX-License-Identifier: MIT
// The scale of outputs and windows: what the outputs say of themselves, which outputs a
// window is on, and the scale and sizes in points and device pixels that follow.
#include <algorithm>

#include "fractional-scale-v1-client-protocol.h"
#include "platform/linux/process.h"
#include "platform/wayland/wayland_backend.h"
#include "xdg-output-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

bool TakesBufferScale(const TWaylandBackend& s) {
  return s.compositor_version >= WL_SURFACE_SET_BUFFER_SCALE_SINCE_VERSION;
}

namespace {

// What an output says of its scale, in 120ths, before any bound: in 64 bits, as a
// compositor may say anything. Where its mode over its logical size is a fraction, that
// (sway at 1.5, which offers no fractional-scale protocol); where it is whole, the larger of
// it and the whole scale it says: mutter at 200 % in its physical layout gives a logical
// size equal to the mode and says 2.
long long SaidScale120(const TWaylandOutput& o) {
  const long long whole = std::max(o.scale, 1) * 120LL;
  // Turned a quarter, its mode's width is its logical height.
  const bool turned = (o.transform & 1) != 0;
  const long long width = turned ? o.mode_height : o.mode_width;
  if (o.logical_width <= 0 || width <= 0) return whole;
  const long long ratio = (width * 120 + o.logical_width / 2) / o.logical_width;
  if (ratio % 120 != 0) return ratio;
  return std::max(ratio, whole);
}

// An output said to be larger than this is drawn at it: no screen is denser, and the
// pictures' sizes stay within what can be had.
constexpr long long kLargestScale120 = 16 * 120;

void SayIfTooLarge(TWaylandOutput& o) {
  if (o.said_too_large || SaidScale120(o) <= kLargestScale120) return;
  o.said_too_large = true;
  WriteErrorLine("the Wayland compositor says an output's scale is above 16: drawn at 16 there");
}

}  // namespace

int OutputScale120(const TWaylandOutput& o) {
  return static_cast<int>(std::clamp(SaidScale120(o), 1LL, kLargestScale120));
}

namespace {

int ChosenScale(const TWaylandToplevel& w) {
  const TWaylandBackend& s = *w.b;
  if (s.viewporter != nullptr && w.preferred120 > 0) return w.preferred120;
  int scale = 0;
  if (!w.on.empty()) {
    for (const TWaylandOutput* o : w.on) scale = std::max(scale, OutputScale120(*o));
  } else {
    // Not on an output yet: the largest, so that the first frame is sharp wherever it goes.
    for (const auto& o : s.outputs) scale = std::max(scale, OutputScale120(*o));
  }
  if (scale <= 0) scale = 120;
  // Without a buffer scale, any scale but 1 needs the viewporter; without both, the window
  // is drawn in points.
  if (!TakesBufferScale(s) && s.viewporter == nullptr) return 120;
  // A fractional scale needs the viewporter; without it, the next whole one.
  if (scale % 120 != 0 && s.viewporter == nullptr) scale = (scale + 119) / 120 * 120;
  return scale;
}

int ToPoints(int pixels, int scale120) {
  return std::max(1, (pixels * 120 + scale120 / 2) / scale120);
}
int ToPixels(int points, int scale120) {
  return static_cast<int>((static_cast<long long>(points) * scale120 + 60) / 120);
}

}  // namespace

void Recompute(TWaylandToplevel& w, bool report) {
  const int scale = ChosenScale(w);
  const bool asked = !w.fixed_size && w.asked_width > 0 && w.asked_height > 0;
  const int points_width = asked ? w.asked_width : ToPoints(w.restored_width, scale);
  const int points_height = asked ? w.asked_height : ToPoints(w.restored_height, scale);
  const int width = ToPixels(points_width, scale), height = ToPixels(points_height, scale);
  if (scale != w.scale120 || points_width != w.points_width || points_height != w.points_height)
    w.scale_due = true;
  w.scale120 = scale;
  w.through_viewport = scale % 120 != 0 || (scale != 120 && !TakesBufferScale(*w.b));
  w.points_width = points_width;
  w.points_height = points_height;
  if (w.fixed_size && w.toplevel != nullptr) {
    xdg_toplevel_set_min_size(w.toplevel, points_width, points_height);
    xdg_toplevel_set_max_size(w.toplevel, points_width, points_height);
  }
  if (width == w.width && height == w.height) {
    if (report && w.scale_due) w.pending.Push({.kind = TWindowEvent::Paint});
    return;
  }
  w.width = width;
  w.height = height;
  if (report) {
    w.pending.Push({.kind = TWindowEvent::Resize, .x = width, .y = height});
    w.pending.Push({.kind = TWindowEvent::Paint});
  }
}

void RecomputeAll(TWaylandBackend& s) {
  if (s.main.surface != nullptr) Recompute(s.main, s.main.configured);
  if (s.box != nullptr && s.box->surface != nullptr) Recompute(*s.box, s.box->configured);
}

int WholeScale(const TWaylandToplevel& w) {
  int scale = 120;
  if (!w.on.empty()) {
    for (const TWaylandOutput* o : w.on) scale = std::max(scale, OutputScale120(*o));
  } else {
    for (const auto& o : w.b->outputs) scale = std::max(scale, OutputScale120(*o));
  }
  return std::min((scale + 119) / 120, 16);
}

namespace {

void OutputGeometry(void* data, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                    std::int32_t, const char*, const char*, std::int32_t transform) {
  static_cast<TWaylandOutput*>(data)->transform = transform;
}
void OutputMode(void* data, wl_output*, std::uint32_t flags, std::int32_t width,
                std::int32_t height, std::int32_t) {
  if ((flags & WL_OUTPUT_MODE_CURRENT) == 0) return;
  auto* o = static_cast<TWaylandOutput*>(data);
  o->mode_width = width;
  o->mode_height = height;
}
void OutputDone(void* data, wl_output*) {
  auto* o = static_cast<TWaylandOutput*>(data);
  SayIfTooLarge(*o);
  RecomputeAll(*o->b);
}
void OutputScale(void* data, wl_output*, std::int32_t factor) {
  static_cast<TWaylandOutput*>(data)->scale = factor;
}
void OutputName(void*, wl_output*, const char*) {}
// Every member of each listener is filled, those of versions later than the one bound too,
// as far as the headers built with declare them: libwayland ends the program at an event
// whose member is empty, and a compositor may send one it should not.
const wl_output_listener kOutputListener = [] {
  wl_output_listener l{};
  l.geometry = OutputGeometry;
  l.mode = OutputMode;
  l.done = OutputDone;
  l.scale = OutputScale;
  l.name = OutputName;
  l.description = OutputName;
  return l;
}();

void XdgOutputPosition(void*, zxdg_output_v1*, std::int32_t, std::int32_t) {}
void XdgOutputSize(void* data, zxdg_output_v1*, std::int32_t width, std::int32_t) {
  static_cast<TWaylandOutput*>(data)->logical_width = width;
}
void XdgOutputDone(void* data, zxdg_output_v1*) {
  auto* o = static_cast<TWaylandOutput*>(data);
  SayIfTooLarge(*o);
  RecomputeAll(*o->b);
}
void XdgOutputName(void*, zxdg_output_v1*, const char*) {}
const zxdg_output_v1_listener kXdgOutputListener = [] {
  zxdg_output_v1_listener l{};
  l.logical_position = XdgOutputPosition;
  l.logical_size = XdgOutputSize;
  l.done = XdgOutputDone;
  l.name = XdgOutputName;
  l.description = XdgOutputName;
  return l;
}();

void SurfaceEnter(void* data, wl_surface*, wl_output* output) {
  auto* w = static_cast<TWaylandToplevel*>(data);
  // A window that fills an output is on one output at a time: the one entered last. weston
  // 10 moves such a window to another output with an enter of the new one and no leave of
  // the old, and the window would go on at the old one's scale.
  if (w->fills_an_output) w->on.clear();
  for (const auto& o : w->b->outputs)
    if (o->output == output && std::find(w->on.begin(), w->on.end(), o.get()) == w->on.end())
      w->on.push_back(o.get());
  Recompute(*w, w->configured);
}
void SurfaceLeave(void* data, wl_surface*, wl_output* output) {
  auto* w = static_cast<TWaylandToplevel*>(data);
  std::erase_if(w->on, [&](const TWaylandOutput* o) { return o->output == output; });
  Recompute(*w, w->configured);
}
#ifdef WL_SURFACE_PREFERRED_BUFFER_SCALE_SINCE_VERSION
void SurfaceBufferScale(void*, wl_surface*, std::int32_t) {}
void SurfaceBufferTransform(void*, wl_surface*, std::uint32_t) {}
#endif
const wl_surface_listener kSurfaceListener = [] {
  wl_surface_listener l{};
  l.enter = SurfaceEnter;
  l.leave = SurfaceLeave;
#ifdef WL_SURFACE_PREFERRED_BUFFER_SCALE_SINCE_VERSION
  l.preferred_buffer_scale = SurfaceBufferScale;
  l.preferred_buffer_transform = SurfaceBufferTransform;
#endif
  return l;
}();

void PreferredScale(void* data, wp_fractional_scale_v1*, std::uint32_t scale) {
  auto* w = static_cast<TWaylandToplevel*>(data);
  w->preferred120 = static_cast<int>(std::min<std::uint32_t>(scale, kLargestScale120));
  Recompute(*w, w->configured);
}
const wp_fractional_scale_v1_listener kFractionalListener = [] {
  wp_fractional_scale_v1_listener l{};
  l.preferred_scale = PreferredScale;
  return l;
}();

}  // namespace

void WatchOutput(TWaylandBackend& b, TWaylandOutput& o) {
  o.b = &b;
  wl_output_add_listener(o.output, &kOutputListener, &o);
  WatchXdgOutput(b, o);
}

void WatchXdgOutput(TWaylandBackend& b, TWaylandOutput& o) {
  if (b.xdg_outputs == nullptr || o.xdg != nullptr) return;
  o.xdg = zxdg_output_manager_v1_get_xdg_output(b.xdg_outputs, o.output);
  zxdg_output_v1_add_listener(o.xdg, &kXdgOutputListener, &o);
}

void WatchSurface(TWaylandToplevel& w) {
  wl_surface_add_listener(w.surface, &kSurfaceListener, &w);
  if (w.b->fractional != nullptr) {
    w.fractional = wp_fractional_scale_manager_v1_get_fractional_scale(w.b->fractional, w.surface);
    wp_fractional_scale_v1_add_listener(w.fractional, &kFractionalListener, &w);
  }
}
