// SPDX-License-Identifier: MIT
#include "platform/x11/x11_monitors.h"

#include <X11/extensions/Xinerama.h>

#include <algorithm>

// Xinerama tells the monitors apart on every server that has more than one (RandR servers
// answer it too, and SDL reads only RandR).
std::vector<TRect> X11Monitors(Display* d) {
  int event_base = 0, error_base = 0;
  if (!XineramaQueryExtension(d, &event_base, &error_base) || !XineramaIsActive(d)) return {};
  int n = 0;
  XineramaScreenInfo* screens = XineramaQueryScreens(d, &n);
  std::vector<TRect> monitors;
  for (int i = 0; i < n; ++i) {
    const XineramaScreenInfo& m = screens[i];
    monitors.push_back({m.x_org, m.y_org, m.x_org + m.width, m.y_org + m.height});
  }
  if (screens != nullptr) XFree(screens);
  return monitors;
}

TRect X11MonitorUnderPointer(Display* d, int screen) {
  const std::vector<TRect> monitors = X11Monitors(d);
  if (monitors.empty()) return {};
  Window root = 0, child = 0;
  TPoint pointer;
  int wx = 0, wy = 0;
  unsigned mask = 0;
  XQueryPointer(d, RootWindow(d, screen), &root, &child, &pointer.X, &pointer.Y, &wx, &wy, &mask);
  return MonitorUnder(monitors, pointer);
}

std::vector<TRect> X11MonitorsOrScreen(Display* d, int screen_width, int screen_height) {
  std::vector<TRect> monitors = X11Monitors(d);
  if (monitors.empty()) monitors.push_back({0, 0, screen_width, screen_height});
  return monitors;
}

namespace {

// Whether a window manager places the window: one that says so (EWMH), or one that has
// taken the window into a frame of its own.
bool PlacedByAWindowManager(const TX11Window& w, Atom wm_check) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  const Window root = DefaultRootWindow(w.display);
  const bool says = XGetWindowProperty(w.display, root, wm_check, 0, 1, False, AnyPropertyType,
                                       &type, &format, &count, &left, &data) == Success &&
                    type != None;
  if (data != nullptr) XFree(data);
  if (says) return true;
  Window found_root = 0, parent = 0, *children = nullptr;
  unsigned n = 0;
  if (XQueryTree(w.display, w.window, &found_root, &parent, &children, &n) == 0) return true;
  if (children != nullptr) XFree(children);
  return parent != root;
}

}  // namespace

void KeepX11WindowOnAMonitor(const TX11Window& w, Atom wm_check, bool maximised, int screen_width,
                             int screen_height) {
  if (PlacedByAWindowManager(w, wm_check)) return;
  Window root = 0;
  int x = 0, y = 0;
  unsigned width = 0, height = 0, border = 0, depth = 0;
  if (XGetGeometry(w.display, w.window, &root, &x, &y, &width, &height, &border, &depth) == 0)
    return;
  const TPoint centre{x + static_cast<int>(width / 2), y + static_cast<int>(height / 2)};
  const std::vector<TRect> monitors = X11MonitorsOrScreen(w.display, screen_width, screen_height);
  // The monitor nearest to it; none is nearer than the one it is on.
  const TRect* nearest = &monitors.front();
  long long best = -1;
  for (const TRect& m : monitors) {
    const long long dx = std::max({0LL, static_cast<long long>(m.Left) - centre.X,
                                   static_cast<long long>(centre.X) - (m.Right - 1)});
    const long long dy = std::max({0LL, static_cast<long long>(m.Top) - centre.Y,
                                   static_cast<long long>(centre.Y) - (m.Bottom - 1)});
    if (best < 0 || dx * dx + dy * dy < best) {
      best = dx * dx + dy * dy;
      nearest = &m;
    }
  }
  const TRect now{x, y, x + static_cast<int>(width), y + static_cast<int>(height)};
  if (best == 0 && (!maximised || now == *nearest)) return;  // where it belongs still
  // Onto the nearest, all of it, as at start.
  XMoveResizeWindow(w.display, w.window, nearest->Left, nearest->Top,
                    static_cast<unsigned>(nearest->Width()),
                    static_cast<unsigned>(nearest->Height()));
  XFlush(w.display);
}
