// SPDX-License-Identifier: MIT
// The X11 platform's events: read off the connection, what concerns the whole program done,
// and the rest translated and queued for the window it is for; the waits for more; what
// the windows show.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>

#include "platform/linux/poll_wait.h"
#include "platform/linux/process.h"
#include "platform/steady_clock.h"
#include "platform/x11/x11_backend.h"
#include "platform/x11/x11_keyboard.h"
#include "platform/x11/x11_monitors.h"
#include "platform/x11/x11_wire.h"

namespace {

bool Is(const TX11FormWindow* w, Window window) {
  return w != nullptr && w->x11.window != 0 && w->x11.window == window;
}

// Every event read off the connection passes here: what concerns the whole program is done,
// and the rest goes to the window it is for.
void Route(TX11Backend& b, XEvent& e) {
  Display* d = b.screen.display;
  if (e.type == MappingNotify) {
    // Read anew at the next key.
    b.keyboard_read = false;
    return;
  }
  if (e.type == ConfigureNotify && e.xconfigure.window == b.screen.root) {
    // The screen changed its size (the server's word only): the windows may lie off it now.
    if (e.xconfigure.send_event) return;
    b.screen_width = e.xconfigure.width;
    b.screen_height = e.xconfigure.height;
    if (b.main.x11.window != 0)
      KeepX11WindowOnAMonitor(b.main.x11, b.screen.atoms.net_supporting_wm_check,
                              b.main.form->Properties.WindowState == wsMaximized, b.screen_width,
                              b.screen_height);
    if (b.box != nullptr && b.box->x11.window != 0) PlaceX11Box(b);
    return;
  }
  TX11FormWindow* w = Is(&b.main, e.xany.window) ? &b.main
                      : Is(b.box, e.xany.window) ? b.box
                                                 : nullptr;
  if (w == nullptr) return;
  switch (e.type) {
    case DestroyNotify:
      if (e.xdestroywindow.send_event) return;
      if (w == &b.main) EndWithError("the window was destroyed by another program");
      // A box destroyed by another program is closed, as by its OK: the main window takes
      // input again. What it was still sent is refused, quietly.
      w->x11.window = 0;
      b.errors.box_destroyed = true;
      w->pending.Push({.kind = TWindowEvent::Close});
      return;
    case ReparentNotify:
      if (!e.xreparent.send_event) w->framed = e.xreparent.parent != b.screen.root;
      return;
    case ClientMessage:
      // A window manager asks whether the program still answers.
      if (e.xclient.message_type == b.screen.atoms.wm_protocols && e.xclient.format == 32 &&
          static_cast<Atom>(e.xclient.data.l[0]) == b.screen.atoms.net_wm_ping) {
        e.xclient.window = b.screen.root;
        XSendEvent(d, b.screen.root, False, SubstructureNotifyMask | SubstructureRedirectMask, &e);
        return;
      }
      break;
    case Expose:
      // Under the box the main window still shows its picture.
      if (w->pending.Held() && w->picture != nullptr) {
        const TRect box{e.xexpose.x, e.xexpose.y, e.xexpose.x + e.xexpose.width,
                        e.xexpose.y + e.xexpose.height};
        w->picture->Show({&box, 1});
        return;
      }
      break;
    default:
      break;
  }
  if (!w->pending.Held() && (e.type == KeyPress || e.type == ButtonPress)) ReadKeyboardOnce(b);
  for (TWindowEvent event : TranslateX11Event(e, b.keyboard, w->input)) {
    if (event.kind == TWindowEvent::Move && !e.xconfigure.send_event && w->framed) {
      // The position is in the frame's coordinates: the screen's is asked for.
      Window child = 0;
      XTranslateCoordinates(d, w->x11.window, b.screen.root, 0, 0, &event.x, &event.y, &child);
    }
    w->pending.Push(event);
  }
}

// An event, an error or an XKB notice read off the connection.
void RouteWire(TX11Backend& b, const xcb_generic_event_t& wire) {
  Display* d = b.screen.display;
  // A put's completion among them, which nothing else needs.
  b.processed = std::max<unsigned long>(b.processed, wire.full_sequence);
  if (wire.response_type == 0) {
    XErrorEvent error = X11ErrorFromWire(d, reinterpret_cast<const xcb_generic_error_t&>(wire));
    ReportX11Error(d, error);
    return;
  }
  if ((wire.response_type & 0x7F) == b.xkb_event) {
    // Its kind is its second byte: a new keyboard, a new map or new names are read anew at
    // the next key.
    const std::uint8_t kind = reinterpret_cast<const std::uint8_t*>(&wire)[1];
    if (kind == XkbNewKeyboardNotify || kind == XkbMapNotify || kind == XkbNamesNotify)
      b.keyboard_read = false;
    return;
  }
  XEvent e;
  if (X11EventFromWire(d, wire, wire.full_sequence, e)) Route(b, e);
}

// The next event off the connection, the early ones first, reading at most once; nullptr
// where none has come.
TX11Wire TakeWire(TX11Backend& b) {
  if (!b.early.empty()) {
    TX11Wire e = std::move(b.early.front());
    b.early.pop_front();
    return e;
  }
  TX11Wire e(xcb_poll_for_event(b.xcb));
  if (e == nullptr && xcb_connection_has_error(b.xcb) != 0) EndX11Lost(b.screen.display);
  return e;
}

// Waits at most `ms` (-1: no end) for the connection to be readable.
bool Readable(TX11Backend& b, int ms) {
  if (xcb_connection_has_error(b.xcb) != 0) EndX11Lost(b.screen.display);
  pollfd connection{.fd = xcb_get_file_descriptor(b.xcb), .events = POLLIN, .revents = 0};
  // A closed connection reads as ready: reading it then ends the program.
  return PollWait(&connection, 1, ms) > 0;
}

}  // namespace

bool NextX11Event(TX11Backend& b, TX11FormWindow& w, TWindowEvent& event) {
  while (w.pending.Empty()) {
    const TX11Wire e = TakeWire(b);
    if (e == nullptr) return false;
    RouteWire(b, *e);
  }
  return w.pending.Pop(event);
}

bool WaitForX11(TX11Backend& b, int ms) {
  XFlush(b.screen.display);
  if (!b.early.empty()) return true;
  // What libxcb read while it waited for a reply is not on the descriptor any more.
  if (TX11Wire e(xcb_poll_for_queued_event(b.xcb)); e != nullptr) {
    b.early.push_back(std::move(e));
    return true;
  }
  return Readable(b, ms);
}

TPixelSize MapAndWait(TX11Backend& b, TX11FormWindow& w, TPixelSize made) {
  Display* d = b.screen.display;
  XMapRaised(d, w.x11.window);
  XFlush(d);
  if (made.Width > 0 && made.Height > 0 && !b.screen.managed_at_start) {
    // Mapped as it was made, in the order of the requests: its first frame need not wait.
    w.input.width = made.Width;
    w.input.height = made.Height;
    return made;
  }
  // What comes meanwhile waits its turn; the first second's events are few, but a flood
  // of another client's is routed at once rather than kept.
  constexpr std::size_t kKeptAtMost = 4096;
  std::deque<TX11Wire> meanwhile;
  const std::uint64_t until = SteadyMs() + 1000;
  for (bool mapped = false; !mapped;) {
    TX11Wire e = TakeWire(b);
    if (e == nullptr) {
      const std::uint64_t now = SteadyMs();
      if (now >= until) break;
      Readable(b, static_cast<int>(until - now));
      continue;
    }
    const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(e.get());
    mapped = (e->response_type & 0x7F) == XCB_MAP_NOTIFY && map->window == w.x11.window;
    if (meanwhile.size() < kKeptAtMost)
      meanwhile.push_back(std::move(e));
    else
      RouteWire(b, *e);
  }
  for (TX11Wire& e : meanwhile) b.early.push_back(std::move(e));
  Window root = 0;
  int x = 0, y = 0;
  unsigned width = 0, height = 0, border = 0, depth = 0;
  if (XGetGeometry(d, w.x11.window, &root, &x, &y, &width, &height, &border, &depth) != 0) {
    w.input.width = static_cast<int>(width);
    w.input.height = static_cast<int>(height);
  }
  return {w.input.width, w.input.height};
}

void ReadKeyboardOnce(TX11Backend& b) {
  if (b.keyboard_read) return;
  b.keyboard_read = true;
  b.keyboard = ReadX11Keyboard(b.screen.display);
}

namespace {

// What waits for the first idle moment after the main window's first frame: the keyboard's
// description and the window's icon.
bool AfterFirstFrameDue(const TX11Backend& b) {
  return (!b.keyboard_read || !b.main.icon_given) && b.main.first_frame_shown &&
         b.main.x11.window != 0;
}

}  // namespace

std::uint64_t X11TimerDue(const TX11Backend& b) {
  return AfterFirstFrameDue(b) ? 1 : BandDue(b.main);
}

void RunX11Timer(TX11Backend& b, std::uint64_t now) {
  if (AfterFirstFrameDue(b)) {
    ReadKeyboardOnce(b);
    if (!b.main.icon_given) {
      b.main.icon_given = true;
      SetX11Icon(b.screen, b.main.x11.window, *b.main.form);
      XFlush(b.screen.display);
    }
  }
  if (const std::uint64_t band = BandDue(b.main); band != 0 && band <= now)
    ShowNextBand(b.main, now);
}

std::uint64_t BandDue(const TX11FormWindow& w) {
  return w.black_around.Due() && w.x11.window != 0 ? w.band_due : 0;
}

void ShowNextBand(TX11FormWindow& w, std::uint64_t now) {
  w.band_due = 0;
  if (!w.black_around.Due() || w.x11.window == 0) return;
  w.black_around.Next(w.x11);
  // A band a millisecond while nothing else comes.
  w.band_due = w.black_around.Due() ? now + 1 : 0;
}

void ShowOnX11(TX11FormWindow& w, const TChanges& changes) {
  if (w.x11.window == 0) return;  // destroyed
  TRegion put = changes.Drawn;
  // The X server shows the black itself, in one request, except where the picture is put
  // anyway (the panel, drawn again): blacked first, that would flicker.
  TRect boxes[TRegion::MaxBoxes];
  int count = 0;
  for (const TRect& black : changes.Blacked.Boxes())
    if (std::none_of(put.Boxes().begin(), put.Boxes().end(),
                     [&](const TRect& p) { return Intersect(black, p) == black; }))
      boxes[count++] = black;
  if (count > 0) ShowX11Black(w.x11, boxes, count);
  if (w.picture == nullptr) return;
  w.picture->Show(put.Boxes());
  if (!w.first_frame_shown) {
    w.first_frame_shown = true;
    w.black_around.Start(w.x11, put.Boxes(), w.form->Image().Width(), w.form->Image().Height());
    w.band_due = w.black_around.Due() ? SteadyMs() + 1 : 0;
  } else {
    // What was put since is not blacked after it; under a flood no idle moment comes, so a
    // band follows each show.
    w.black_around.Drawn(put.Boxes());
    ShowNextBand(w, SteadyMs());
  }
}
