// SPDX-License-Identifier: MIT
// The X11 platform's events: read off the connection, what concerns the whole program done,
// and the rest translated and queued for the window it is for; the waits for more; what
// the windows show.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <algorithm>

#include "platform/linux/poll_wait.h"
#include "platform/linux/process.h"
#include "platform/steady_clock.h"
#include "platform/x11/x11_backend.h"
#include "platform/x11/x11_keyboard.h"
#include "platform/x11/x11_monitors.h"

namespace {

bool Is(const TX11FormWindow* w, Window window) {
  return w != nullptr && w->x11.window != 0 && w->x11.window == window;
}

// Every event read off the connection passes here: what concerns the whole program is done,
// and the rest goes to the window it is for.
void Route(TX11Backend& b, XEvent& e) {
  Display* d = b.screen.display;
  if (e.type == MappingNotify) {
    XRefreshKeyboardMapping(&e.xmapping);
    b.keyboard_read = false;
    return;
  }
  if (e.type == b.xkb_event) {
    const int kind = reinterpret_cast<XkbAnyEvent&>(e).xkb_type;
    if (kind == XkbNewKeyboardNotify || kind == XkbMapNotify || kind == XkbNamesNotify) {
      XkbRefreshKeyboardMapping(reinterpret_cast<XkbMapNotifyEvent*>(&e));
      b.keyboard_read = false;
    }
    return;
  }
  if (e.type == ConfigureNotify && e.xconfigure.window == b.screen.root) {
    // The screen changed its size (the server's word only): the windows may lie off it now.
    if (e.xconfigure.send_event) return;
    b.screen_width = e.xconfigure.width;
    b.screen_height = e.xconfigure.height;
    if (b.main.x11.window != 0)
      KeepX11WindowOnAMonitor(b.main.x11, b.screen.atoms.net_supporting_wm_check);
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
  if (!b.keyboard_read && !w->pending.Held() && (e.type == KeyPress || e.type == ButtonPress)) {
    b.keyboard_read = true;
    b.keyboard = ReadX11Keyboard(d);
  }
  for (TWindowEvent event : TranslateX11Event(e, b.keyboard, w->input)) {
    if (event.kind == TWindowEvent::Move && !e.xconfigure.send_event && w->framed) {
      // The position is in the frame's coordinates: the screen's is asked for.
      Window child = 0;
      XTranslateCoordinates(d, w->x11.window, b.screen.root, 0, 0, &event.x, &event.y, &child);
    }
    w->pending.Push(event);
  }
}

// Whether events have come that the connection's descriptor no longer shows: sending may
// read what came meanwhile into the library's queues (libxcb reads while it waits to write).
bool QueuedUnseen(Display* d) {
  return XEventsQueued(d, QueuedAfterReading) > 0;
}

}  // namespace

bool NextX11Event(TX11Backend& b, TX11FormWindow& w, TWindowEvent& event) {
  while (w.pending.Empty()) {
    if (XPending(b.screen.display) == 0) return false;
    XEvent e;
    XNextEvent(b.screen.display, &e);
    Route(b, e);
  }
  return w.pending.Pop(event);
}

bool WaitForX11(TX11Backend& b, int ms) {
  Display* d = b.screen.display;
  XFlush(d);
  if (QueuedUnseen(d)) return true;
  pollfd connection{.fd = ConnectionNumber(d), .events = POLLIN, .revents = 0};
  // A closed connection reads as ready: Xlib's reading of it then ends the program.
  return PollWait(&connection, 1, ms) > 0;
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
