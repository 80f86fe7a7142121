// SPDX-License-Identifier: MIT
#include "platform/x11/x11_monitors.h"

#include <X11/Xlib-xcb.h>
#include <sys/uio.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Xinerama's two requests, spoken through libxcb: its library would be one more to load
// at every start for two requests of four bytes.
constexpr char kXinerama[] = "XINERAMA";
constexpr std::uint8_t kIsActive = 4, kQueryScreens = 5;

struct TFreeReply {
  void operator()(void* reply) const { std::free(reply); }
};
using TReply = std::unique_ptr<std::uint8_t, TFreeReply>;

// A request of the extension with this major opcode that is its header alone.
unsigned SendHeaderOnly(xcb_connection_t* c, std::uint8_t major, std::uint8_t minor) {
  // Without an extension named, libxcb puts `opcode` first and leaves the minor as it is.
  const xcb_protocol_request_t request = {.count = 1, .ext = nullptr, .opcode = major, .isvoid = 0};
  std::uint8_t header[4] = {major, minor, 0, 0};
  iovec parts[3] = {};  // libxcb writes before the request's own part
  parts[2] = {header, sizeof header};
  return xcb_send_request(c, XCB_REQUEST_CHECKED, parts + 2, &request);
}

TReply ReplyTo(xcb_connection_t* c, unsigned sequence) {
  xcb_generic_error_t* error = nullptr;
  TReply reply(static_cast<std::uint8_t*>(xcb_wait_for_reply(c, sequence, &error)));
  std::free(error);
  return reply;
}

std::uint32_t Card32(const std::uint8_t* at) {
  std::uint32_t value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

xcb_query_extension_cookie_t AskForXinerama(xcb_connection_t* c) {
  return xcb_query_extension(c, sizeof kXinerama - 1, kXinerama);
}

// Xinerama tells the monitors apart on every server that has more than one (RandR servers
// answer it too, and SDL reads only RandR). Its two requests go together, sent where its
// extension is there.
TX11MonitorQuestion AskXinerama(xcb_connection_t* c, xcb_query_extension_cookie_t asked) {
  const std::unique_ptr<xcb_query_extension_reply_t, TFreeReply> extension(
      xcb_query_extension_reply(c, asked, nullptr));
  if (extension == nullptr || !extension->present) return {};
  TX11MonitorQuestion question;
  question.asked = true;
  question.active = SendHeaderOnly(c, extension->major_opcode, kIsActive);
  question.screens = SendHeaderOnly(c, extension->major_opcode, kQueryScreens);
  return question;
}

std::vector<TRect> Answers(xcb_connection_t* c, const TX11MonitorQuestion& question) {
  if (!question.asked) return {};
  const TReply is_active = ReplyTo(c, question.active);
  const TReply list = ReplyTo(c, question.screens);
  // A reply is 32 bytes and 4 for each unit of its length field; a screen 8 bytes.
  if (is_active == nullptr || Card32(is_active.get() + 8) == 0 || list == nullptr) return {};
  const std::uint64_t room = 4ull * Card32(list.get() + 4);
  const std::uint32_t n = Card32(list.get() + 8);
  std::vector<TRect> monitors;
  for (std::uint64_t i = 0; i < n && 8 * (i + 1) <= room; ++i) {
    const std::uint8_t* at = list.get() + 32 + 8 * i;
    std::int16_t x = 0, y = 0;
    std::uint16_t width = 0, height = 0;
    std::memcpy(&x, at, 2);
    std::memcpy(&y, at + 2, 2);
    std::memcpy(&width, at + 4, 2);
    std::memcpy(&height, at + 6, 2);
    monitors.push_back({x, y, x + width, y + height});
  }
  return monitors;
}

}  // namespace

std::vector<TRect> X11Monitors(Display* d) {
  xcb_connection_t* c = XGetXCBConnection(d);
  return Answers(c, AskXinerama(c, AskForXinerama(c)));
}

TX11MonitorQuestion AskX11MonitorUnderPointer(Display* d, int screen) {
  xcb_connection_t* c = XGetXCBConnection(d);
  // The extension and the pointer in one round trip.
  const xcb_query_extension_cookie_t asked = AskForXinerama(c);
  const xcb_query_pointer_cookie_t where =
      xcb_query_pointer(c, static_cast<xcb_window_t>(RootWindow(d, screen)));
  TPoint pointer;
  if (xcb_query_pointer_reply_t* p = xcb_query_pointer_reply(c, where, nullptr); p != nullptr) {
    pointer = {p->root_x, p->root_y};
    std::free(p);
  }
  TX11MonitorQuestion question = AskXinerama(c, asked);
  question.pointer = pointer;
  return question;
}

TRect X11MonitorAnswer(Display* d, const TX11MonitorQuestion& question) {
  const std::vector<TRect> monitors = Answers(XGetXCBConnection(d), question);
  if (monitors.empty()) return {};
  return MonitorUnder(monitors, question.pointer);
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
