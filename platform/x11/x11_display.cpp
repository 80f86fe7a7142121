// SPDX-License-Identifier: MIT
#include "platform/x11/x11_display.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xinerama.h>
#include <fcntl.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

#include "platform/linux/process.h"
#include "platform/x11/monitors.h"
#include "ui/sysutils.h"

namespace {

// No descriptor could be had for the connection or for reading what the libraries say:
// errno tells why.
bool OutOfDescriptors(int error) {
  return error == EMFILE || error == ENFILE;
}
[[noreturn]] void NoDescriptor(const std::string& name, int error) {
  throw Exception("cannot open display " + name + ": no file descriptor left (" +
                  std::strerror(error) + ")");
}

// What the libraries write to stderr while `work` runs, instead of stderr: xcb and Xlib
// print a server's refusal themselves.
template <class F>
std::string Captured(const std::string& name, F&& work) {
  int fds[2];
  if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) NoDescriptor(name, errno);
  std::fflush(stderr);
  const int saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
  if (saved < 0) {
    const int error = errno;
    close(fds[0]);
    close(fds[1]);
    NoDescriptor(name, error);
  }
  dup2(fds[1], STDERR_FILENO);
  work();
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  close(fds[1]);
  std::string said;
  char buffer[512];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
    said.append(buffer, static_cast<std::size_t>(n));
  close(fds[0]);
  return said.substr(0, said.find('\n'));
}

std::string Reason(int xcb_error, const std::string& said) {
  if (!said.empty()) return said;
  switch (xcb_error) {
    case XCB_CONN_ERROR:
      return "no X server there accepts the connection";
    case XCB_CONN_CLOSED_PARSE_ERR:
      return "that is not a display name";
    case XCB_CONN_CLOSED_INVALID_SCREEN:
      return "the display has no such screen";
    default:
      return "the connection failed (xcb error " + IntToStr(xcb_error) + ")";
  }
}

Display* Open(const std::string& name) {
  Display* display = nullptr;
  int failure = 0;
  std::string said = Captured(name, [&] {
    errno = 0;
    display = XOpenDisplay(name.c_str());
    failure = errno;
  });
  if (display != nullptr) return display;
  if (OutOfDescriptors(failure)) NoDescriptor(name, failure);
  // Xlib only says that it failed; xcb says why.
  int error = 0;
  const std::string also = Captured(name, [&] {
    int screen = 0;
    xcb_connection_t* c = xcb_connect(name.c_str(), &screen);
    error = xcb_connection_has_error(c);
    // xcb does not check the screen's number; Xlib does.
    if (error == 0 && screen >= xcb_setup_roots_length(xcb_get_setup(c)))
      error = XCB_CONN_CLOSED_INVALID_SCREEN;
    failure = errno;
    xcb_disconnect(c);
  });
  if (error == XCB_CONN_ERROR && OutOfDescriptors(failure)) NoDescriptor(name, failure);
  throw Exception("cannot open display " + name + ": " + Reason(error, said.empty() ? also : said));
}

bool EightBitChannels(const Visual* v) {
  return v->red_mask == 0xFF0000 && v->green_mask == 0xFF00 && v->blue_mask == 0xFF;
}

// The program draws 8 bits a channel. A screen of another default depth usually offers such
// a visual too (a deep-colour screen, at depth 24 or 32); 16 bits are converted to.
unsigned long VisualFor(Display* d, int screen, const std::string& name) {
  const Visual* v = DefaultVisual(d, screen);
  const int depth = DefaultDepth(d, screen);
  if (v->c_class == TrueColor && EightBitChannels(v) && (depth == 24 || depth == 32)) return 0;
  XVisualInfo wanted{};
  wanted.screen = screen;
  wanted.c_class = TrueColor;
  wanted.red_mask = 0xFF0000;
  wanted.green_mask = 0xFF00;
  wanted.blue_mask = 0xFF;
  int n = 0;
  XVisualInfo* found = XGetVisualInfo(d,
                                      VisualScreenMask | VisualClassMask | VisualRedMaskMask |
                                          VisualGreenMaskMask | VisualBlueMaskMask,
                                      &wanted, &n);
  unsigned long id = 0;
  for (int i = 0; i < n; ++i)
    if (found[i].depth == 24 || (found[i].depth == 32 && id == 0)) id = found[i].visualid;
  if (found != nullptr) XFree(found);
  if (id != 0) return id;
  if (v->c_class == TrueColor && depth >= 15) return 0;
  throw Exception("cannot draw on display " + name + ": its depth of " + IntToStr(depth) +
                  " bits is not supported (Spots needs 15 or more, in true colour)");
}

// Xinerama tells the monitors apart on every server that has more than one (RandR servers
// answer it too, and SDL reads only RandR).
std::vector<TRect> Monitors(Display* d) {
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

TRect MonitorUnderPointer(Display* d, int screen) {
  const std::vector<TRect> monitors = Monitors(d);
  if (monitors.empty()) return {};
  Window root = 0, child = 0;
  TPoint pointer;
  int wx = 0, wy = 0;
  unsigned mask = 0;
  XQueryPointer(d, RootWindow(d, screen), &root, &child, &pointer.X, &pointer.Y, &wx, &wy, &mask);
  return MonitorUnder(monitors, pointer);
}

Window watched_window = 0;

// Xlib's own handler ends the process through exit, whose clean-up would talk to the dead
// connection again.
int ConnectionLost(Display* display) {
  char line[512];
  std::snprintf(line, sizeof line, "lost the connection to display %s", DisplayString(display));
  EndWithError(line);
}

// Xlib's own handler of a protocol error ends the process. Most errors are no reason to
// end (a request that reaches a window just destroyed while the program closes): say what
// it was, and go on. Only errors saying that our window is gone end it.
int ProtocolError(Display* display, XErrorEvent* error) {
  const bool gone = error->error_code == BadWindow || error->error_code == BadDrawable;
  if (gone && watched_window != 0 && error->resourceid == watched_window) {
    EndWithError("the window was destroyed by another program");
  }
  char text[256];
  XGetErrorText(display, error->error_code, text, sizeof text);
  std::fprintf(stderr, "%s: X error (request %d): %s\n", ProgramName(), error->request_code, text);
  return 0;
}

}  // namespace

TX11Probe ProbeX11Display(const std::string& name) {
  Display* d = Open(name);
  TX11Probe found;
  try {
    const int screen = DefaultScreen(d);
    found.VisualId = VisualFor(d, screen, name);
    found.Monitor = MonitorUnderPointer(d, screen);
  } catch (...) {
    XCloseDisplay(d);
    throw;
  }
  found.Connection = d;
  return found;
}

void EndWhenX11Lost() {
  XSetErrorHandler(ProtocolError);
  XSetIOErrorHandler(ConnectionLost);
}

void WatchX11Window(Window window) {
  watched_window = window;
}

void ReleaseX11Window() {
  watched_window = 0;
}

void ShowX11Black(const TX11Window& w, const TRect* rects, int count) {
  std::vector<XRectangle> boxes;
  for (int i = 0; i < count; ++i)
    boxes.push_back({static_cast<short>(rects[i].Left), static_cast<short>(rects[i].Top),
                     static_cast<unsigned short>(rects[i].Width()),
                     static_cast<unsigned short>(rects[i].Height())});
  XGCValues values{};
  values.foreground = w.black;
  GC gc = XCreateGC(w.display, w.window, GCForeground, &values);
  XFillRectangles(w.display, w.window, gc, boxes.data(), count);
  XFreeGC(w.display, gc);
  XFlush(w.display);
}

namespace {
// About a megabyte of pixels a band: a fraction of a millisecond of the server's.
constexpr int kBandPixels = 1 << 18;
}  // namespace

void TX11BlackBands::Start(const TX11Window& w, std::span<const TRect> shown, int width,
                           int height) {
  Stop();
  width_ = std::min(width, 0x7FFF);
  height_ = std::min(height, 0x7FFF);
  if (width_ <= 0 || height_ <= 0) return;
  black_ = XCreateRegion();
  XRectangle all{0, 0, static_cast<unsigned short>(width_), static_cast<unsigned short>(height_)};
  XUnionRectWithRegion(&all, black_, black_);
  next_row_ = 0;
  Drawn(shown);
  // Exposures and new sizes are the server's to black from now on, without a clear now.
  XSetWindowBackground(w.display, w.window, w.black);
}

bool TX11BlackBands::Next(const TX11Window& w) {
  if (black_ == nullptr) return false;
  const int rows = std::max(1, kBandPixels / width_);
  const int bottom = std::min(height_, next_row_ + rows);
  Region band = XCreateRegion();
  XRectangle rows_box{0, static_cast<short>(next_row_), static_cast<unsigned short>(width_),
                      static_cast<unsigned short>(bottom - next_row_)};
  XUnionRectWithRegion(&rows_box, band, band);
  XIntersectRegion(band, black_, band);
  if (!XEmptyRegion(band)) {
    XGCValues values{};
    values.foreground = w.black;
    GC gc = XCreateGC(w.display, w.window, GCForeground, &values);
    XSetRegion(w.display, gc, band);
    XFillRectangle(w.display, w.window, gc, 0, static_cast<short>(next_row_),
                   static_cast<unsigned>(width_), static_cast<unsigned>(bottom - next_row_));
    XFreeGC(w.display, gc);
    XFlush(w.display);
  }
  XDestroyRegion(band);
  next_row_ = bottom;
  if (next_row_ >= height_) Stop();
  return Due();
}

void TX11BlackBands::Drawn(std::span<const TRect> put) {
  if (black_ == nullptr || put.empty()) return;
  Region drawn = XCreateRegion();
  for (const TRect& r : put) {
    XRectangle box{static_cast<short>(r.Left), static_cast<short>(r.Top),
                   static_cast<unsigned short>(r.Width()), static_cast<unsigned short>(r.Height())};
    XUnionRectWithRegion(&box, drawn, drawn);
  }
  XSubtractRegion(black_, drawn, black_);
  XDestroyRegion(drawn);
}

void TX11BlackBands::Stop() {
  if (black_ != nullptr) XDestroyRegion(black_);
  black_ = nullptr;
}

void RingX11Bell(const TX11Window& w) {
  XBell(w.display, 0);
  XFlush(w.display);
}

namespace {

// Whether a window manager places the window: one that says so (EWMH), or one that has
// taken the window into a frame of its own.
bool PlacedByAWindowManager(const TX11Window& w) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  const Window root = DefaultRootWindow(w.display);
  const bool says =
      XGetWindowProperty(w.display, root, XInternAtom(w.display, "_NET_SUPPORTING_WM_CHECK", False),
                         0, 1, False, AnyPropertyType, &type, &format, &count, &left,
                         &data) == Success &&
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

void KeepX11WindowOnAMonitor(const TX11Window& w) {
  if (PlacedByAWindowManager(w)) return;
  Window root = 0;
  int x = 0, y = 0;
  unsigned width = 0, height = 0, border = 0, depth = 0;
  if (XGetGeometry(w.display, w.window, &root, &x, &y, &width, &height, &border, &depth) == 0)
    return;
  const TPoint centre{x + static_cast<int>(width / 2), y + static_cast<int>(height / 2)};
  std::vector<TRect> monitors = Monitors(w.display);
  if (monitors.empty())
    monitors.push_back({0, 0, DisplayWidth(w.display, DefaultScreen(w.display)),
                        DisplayHeight(w.display, DefaultScreen(w.display))});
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
  if (best == 0) return;  // on a monitor still
  // Onto the nearest, all of it, as at start.
  XMoveResizeWindow(w.display, w.window, nearest->Left, nearest->Top,
                    static_cast<unsigned>(nearest->Width()),
                    static_cast<unsigned>(nearest->Height()));
  XFlush(w.display);
}
