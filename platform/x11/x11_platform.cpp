// SPDX-License-Identifier: MIT
// The X11 platform on Xlib: the main window and an error box over it, their events read off
// the connection and routed, and the desktop's services. All of its state is one session.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <new>
#include <string>

#include "platform/bell.h"
#include "platform/linux/process.h"
#include "platform/linux/sound_theme.h"
#include "platform/loop.h"
#include "platform/platform.h"
#include "platform/steady_clock.h"
#include "platform/x11/x11_display.h"
#include "platform/x11/x11_events.h"
#include "platform/x11/x11_picture.h"
#include "platform/x11/x11_window.h"
#include "ui/desktop.h"
#include "ui/message_box.h"
#include "ui/sysutils.h"

namespace {

// One window of the program: its form, its picture and how its events translate.
struct TX11FormWindow {
  TForm* form = nullptr;
  TX11Window x11;
  std::unique_ptr<TX11Picture> picture;
  TX11InputState input;
  bool framed = false;  // a window manager took it into a frame of its own
  bool first_frame_shown = false;
  TX11BlackBands black_around;  // its first frame's surroundings, due
  std::deque<TWindowEvent> pending;
};

struct TX11Session {
  TX11Probe probe;
  TX11Screen screen;
  TX11Keyboard keyboard;
  // Read at the first key, not at start: no frame waits for the keyboard's description.
  bool keyboard_read = false;
  int xkb_event = -1;  // XKB's event type, where the server has XKB
  Atom wm_protocols = None, wm_delete_window = None, net_wm_ping = None;
  TX11FormWindow main;
  TX11FormWindow* box = nullptr;  // while an error box is up
  // The main window's events other than input that came while a box was up: theirs after.
  std::deque<XEvent> held_back;
  TThemeBell theme_bell;
};

// The keys' names and the modifiers of Alt and Num Lock, as the server describes them now.
void ReadKeyboard(TX11Session& s) {
  Display* d = s.screen.display;
  s.keyboard.names = {};
  if (XkbDescPtr xkb = XkbGetMap(d, 0, XkbUseCoreKbd); xkb != nullptr) {
    if (XkbGetNames(d, XkbKeyNamesMask, xkb) == Success && xkb->names != nullptr &&
        xkb->names->keys != nullptr)
      for (int k = xkb->min_key_code; k <= xkb->max_key_code && k < 256; ++k)
        for (std::size_t i = 0; i < 4; ++i)
          s.keyboard.names[static_cast<std::size_t>(k)][i] = xkb->names->keys[k].name[i];
    XkbFreeKeyboard(xkb, 0, True);
  }
  s.keyboard.alt = 0;
  s.keyboard.num_lock = 0;
  if (XModifierKeymap* map = XGetModifierMapping(d); map != nullptr) {
    for (int modifier = 0; modifier < 8; ++modifier)
      for (int i = 0; i < map->max_keypermod; ++i) {
        const KeyCode code = map->modifiermap[modifier * map->max_keypermod + i];
        if (code == 0) continue;
        for (int level = 0; level < 2; ++level) {
          const KeySym sym = XkbKeycodeToKeysym(d, code, 0, level);
          if (sym == XK_Alt_L || sym == XK_Alt_R || sym == XK_Meta_L || sym == XK_Meta_R)
            s.keyboard.alt |= 1u << modifier;
          if (sym == XK_Num_Lock) s.keyboard.num_lock |= 1u << modifier;
        }
      }
    XFreeModifiermap(map);
  }
}

bool IsInput(int type) {
  return type == KeyPress || type == KeyRelease || type == ButtonPress || type == ButtonRelease ||
         type == MotionNotify;
}

// Every event read off the connection passes here: what concerns the whole session is done,
// and the rest goes to the window it is for.
void Route(TX11Session& s, XEvent& e) {
  Display* d = s.screen.display;
  if (e.type == MappingNotify) {
    XRefreshKeyboardMapping(&e.xmapping);
    s.keyboard_read = false;
    return;
  }
  if (e.type == s.xkb_event) {
    const int kind = reinterpret_cast<XkbAnyEvent&>(e).xkb_type;
    if (kind == XkbNewKeyboardNotify || kind == XkbMapNotify || kind == XkbNamesNotify) {
      XkbRefreshKeyboardMapping(reinterpret_cast<XkbMapNotifyEvent*>(&e));
      s.keyboard_read = false;
    }
    return;
  }
  if (e.type == ConfigureNotify && e.xconfigure.window == s.screen.root) {
    // The screen changed its size: the window may lie on no monitor now.
    if (!e.xconfigure.send_event && s.main.x11.window != 0) KeepX11WindowOnAMonitor(s.main.x11);
    return;
  }
  TX11FormWindow* w = e.xany.window == s.main.x11.window                       ? &s.main
                      : s.box != nullptr && e.xany.window == s.box->x11.window ? s.box
                                                                               : nullptr;
  if (w == nullptr) return;
  switch (e.type) {
    case DestroyNotify:
      if (e.xdestroywindow.send_event) return;
      if (w == &s.main) EndWithError("the window was destroyed by another program");
      // A box destroyed by another program is closed, as by its OK: the main window takes
      // input again.
      w->x11.window = 0;  // nothing is shown on it any more
      w->pending.push_back({.kind = TWindowEvent::Close});
      return;
    case ReparentNotify:
      if (!e.xreparent.send_event) w->framed = e.xreparent.parent != s.screen.root;
      return;
    case ClientMessage:
      // A window manager asks whether the program still answers.
      if (e.xclient.message_type == s.wm_protocols && e.xclient.format == 32 &&
          static_cast<Atom>(e.xclient.data.l[0]) == s.net_wm_ping) {
        e.xclient.window = s.screen.root;
        XSendEvent(d, s.screen.root, False, SubstructureNotifyMask | SubstructureRedirectMask, &e);
        return;
      }
      break;
    default:
      break;
  }
  if (w == &s.main && s.box != nullptr) {
    // While a box is up the main window takes no input, as a disabled window; it still shows
    // its picture, and what else came is its own once the box has gone.
    if (IsInput(e.type)) return;
    if (e.type == Expose) {
      if (s.main.picture != nullptr) {
        const TRect box{e.xexpose.x, e.xexpose.y, e.xexpose.x + e.xexpose.width,
                        e.xexpose.y + e.xexpose.height};
        s.main.picture->Show({&box, 1});
      }
      return;
    }
    s.held_back.push_back(e);
    return;
  }
  if (!s.keyboard_read && (e.type == KeyPress || e.type == ButtonPress)) {
    s.keyboard_read = true;
    ReadKeyboard(s);
  }
  for (TWindowEvent event : TranslateX11Event(e, s.keyboard, w->input)) {
    if (event.kind == TWindowEvent::Move && !e.xconfigure.send_event && w->framed) {
      // The position is in the frame's coordinates: the screen's is asked for.
      Window child = 0;
      XTranslateCoordinates(d, w->x11.window, s.screen.root, 0, 0, &event.x, &event.y, &child);
    }
    w->pending.push_back(event);
  }
}

// Reads what has come for `w`; false when nothing has.
bool NextFor(TX11Session& s, TX11FormWindow& w, TWindowEvent& event) {
  while (w.pending.empty()) {
    if (&w == &s.main && s.box == nullptr && !s.held_back.empty()) {
      Route(s, s.held_back.front());
      s.held_back.pop_front();
      continue;
    }
    if (XPending(s.screen.display) == 0) return false;
    XEvent e;
    XNextEvent(s.screen.display, &e);
    Route(s, e);
  }
  event = w.pending.front();
  w.pending.pop_front();
  return true;
}

// Whether events have come that the connection's descriptor no longer shows: sending may
// read what came meanwhile into the library's queues (libxcb reads while it waits to write).
bool QueuedUnseen(Display* d) {
  return XEventsQueued(d, QueuedAfterReading) > 0;
}

bool WaitOn(TX11Session& s, int ms) {
  Display* d = s.screen.display;
  XFlush(d);
  if (QueuedUnseen(d)) return true;
  pollfd connection{.fd = ConnectionNumber(d), .events = POLLIN, .revents = 0};
  // The first frame's black follows a band a millisecond while nothing else comes.
  const std::uint64_t until = ms < 0 ? UINT64_MAX : SteadyMs() + static_cast<std::uint64_t>(ms);
  while (s.main.black_around.Due()) {
    const int ready = poll(&connection, 1, 1);
    if (ready != 0) return ready > 0;
    s.main.black_around.Next(s.main.x11);
    // A click that came while the band was sent waits in the queue, not on the descriptor.
    if (QueuedUnseen(d)) return true;
    if (SteadyMs() >= until) return false;
  }
  const std::uint64_t now = SteadyMs();
  if (ms >= 0 && now >= until) return false;
  const int left = ms < 0 ? -1 : static_cast<int>(until - now);
  // A closed connection reads as ready: Xlib's reading of it then ends the program.
  return poll(&connection, 1, left) > 0;
}

void ShowOn(TX11FormWindow& w, const TChanges& changes) {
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
  } else {
    // What was put since is not blacked after it; under a flood no idle moment comes, so a
    // band follows each show.
    w.black_around.Drawn(put.Boxes());
    w.black_around.Next(w.x11);
  }
}

// Maps the window and waits, at most a second, until the server (or a window manager) has
// mapped it; its size is then the one it opens with.
void MapAndWait(TX11Session& s, TX11FormWindow& w) {
  Display* d = s.screen.display;
  XMapRaised(d, w.x11.window);
  const std::uint64_t until = SteadyMs() + 1000;
  XEvent e;
  while (!XCheckTypedWindowEvent(d, w.x11.window, MapNotify, &e)) {
    const std::uint64_t now = SteadyMs();
    if (now >= until) break;
    WaitOn(s, static_cast<int>(until - now));
    XEventsQueued(d, QueuedAfterReading);
  }
  Window root = 0;
  int x = 0, y = 0;
  unsigned width = 0, height = 0, border = 0, depth = 0;
  if (XGetGeometry(d, w.x11.window, &root, &x, &y, &width, &height, &border, &depth) != 0) {
    w.input.width = static_cast<int>(width);
    w.input.height = static_cast<int>(height);
  }
}

void AttachTo(TX11FormWindow& w) {
  // A new size the server shows black itself.
  if (w.first_frame_shown) w.black_around.Stop();
  w.picture->Attach(w.form->Image(), w.input.width, w.input.height);
}

void Close(TX11Session& s, TX11FormWindow& w) {
  if (w.form != nullptr) w.form->Image().Lend(nullptr, 0, 0, 0);
  w.picture.reset();
  if (w.x11.window != 0) XDestroyWindow(s.screen.display, w.x11.window);
  XFlush(s.screen.display);
  w.black_around.Stop();
  w.form = nullptr;
  w.x11 = {};
  w.pending.clear();
}

TPoint OriginOf(TX11Session& s, const TX11FormWindow& w) {
  TPoint p;
  Window child = 0;
  XTranslateCoordinates(s.screen.display, w.x11.window, s.screen.root, 0, 0, &p.X, &p.Y, &child);
  return p;
}

// The error box over the main window, while it is up.
class X11Box : public TPlatform {
 public:
  X11Box(TX11Session& s, TX11FormWindow& w) : s_(s), w_(w) {}
  ~X11Box() override {
    s_.box = nullptr;
    Close(s_, w_);
  }

  void Open(TForm& form) override {
    w_.form = &form;
    const TX11FormWindow& main = s_.main;
    // Centred on the main window's part of the screen that shows, so that it is in sight.
    const TPoint origin = OriginOf(s_, main);
    const TRect screen{0, 0, DisplayWidth(s_.screen.display, s_.screen.screen),
                       DisplayHeight(s_.screen.display, s_.screen.screen)};
    TRect over = Intersect(
        {origin.X, origin.Y, origin.X + main.input.width, origin.Y + main.input.height}, screen);
    if (over.IsEmpty()) over = screen;
    const int width = form.Properties.ClientWidth, height = form.Properties.ClientHeight;
    const int left = over.Left + (over.Width() - width) / 2;
    const int top = over.Top + (over.Height() - height) / 2;
    const TRect at{left, top, left + width, top + height};
    w_.x11 = {
        .display = s_.screen.display,
        .window = CreateX11Window(s_.screen, form,
                                  {.bounds = at, .restored = at, .transient_for = main.x11.window}),
        .black = s_.screen.black};
    if (w_.x11.window == 0) throw Exception("cannot open the error box");
    w_.input.window = w_.x11.window;
    w_.input.wm_protocols = s_.wm_protocols;
    w_.input.wm_delete_window = s_.wm_delete_window;
    // A box of fixed size.
    if (XSizeHints* size = XAllocSizeHints(); size != nullptr) {
      size->flags = PPosition | PMinSize | PMaxSize;
      size->x = at.Left;
      size->y = at.Top;
      size->min_width = size->max_width = width;
      size->min_height = size->max_height = height;
      XSetWMNormalHints(s_.screen.display, w_.x11.window, size);
      XFree(size);
    }
    w_.picture = std::make_unique<TX11Picture>(w_.x11);
    s_.box = &w_;
    MapAndWait(s_, w_);
  }
  void AttachPicture() override { AttachTo(w_); }
  TPoint Origin() override { return OriginOf(s_, w_); }
  // The window manager's close comes as Close, which the box takes as OK.
  bool Next(TWindowEvent& event) override { return NextFor(s_, w_, event); }
  bool Wait(int ms) override { return WaitOn(s_, ms); }
  void Show(const TChanges& changes) override { ShowOn(w_, changes); }
  bool MemoryToGive() override { return false; }
  void GiveMemory() override {}
  std::uint64_t NowMs() override { return SteadyMs(); }

 private:
  TX11Session& s_;
  TX11FormWindow& w_;
};

class X11Desktop : public TDesktop {
 public:
  explicit X11Desktop(TX11Session& s) : s_(s) {}

  void Bell() override {
    RingBell({.SoundTheme = [this] { return s_.theme_bell.Ring(); },
              .WindowSystem =
                  [this] {
                    RingX11Bell({.display = s_.screen.display});
                    return true;
                  },
              .Terminal = RingTerminalBell});
  }

  TPoint CursorPos() override {
    Window root = 0, child = 0;
    TPoint p;
    int wx = 0, wy = 0;
    unsigned mask = 0;
    XQueryPointer(s_.screen.display, s_.screen.root, &root, &child, &p.X, &p.Y, &wx, &wy, &mask);
    return p;
  }

  // On stderr, and in a box over the main window: one box at a time, and none where its
  // memory cannot be had.
  void ShowError(const char* caption, const char* text) override {
    TDesktop::ShowError(caption, text);
    if (s_.box != nullptr || s_.main.x11.window == 0) return;
    try {
      TMessageBox box(caption, text);
      TX11FormWindow window;
      X11Box platform(s_, window);
      RunMessageBox(platform, box);
    } catch (...) {
      // The line on stderr stands alone.
    }
  }

 private:
  TX11Session& s_;
};

class X11Platform : public TPlatform {
 public:
  explicit X11Platform(const char* name) {
    s_.probe = ProbeX11Display(name);
    EndWhenX11Lost();
    Display* d = s_.probe.Connection;
    s_.screen = ReadX11Screen(d, s_.probe.VisualId);
    s_.wm_protocols = X11Atom(d, "WM_PROTOCOLS");
    s_.wm_delete_window = X11Atom(d, "WM_DELETE_WINDOW");
    s_.net_wm_ping = X11Atom(d, "_NET_WM_PING");
    int opcode = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    if (XkbQueryExtension(d, &opcode, &s_.xkb_event, &error, &major, &minor)) {
      const unsigned wanted = XkbNewKeyboardNotifyMask | XkbMapNotifyMask | XkbNamesNotifyMask;
      XkbSelectEvents(d, XkbUseCoreKbd, wanted, wanted);
    } else {
      s_.xkb_event = -1;
    }
    // Errors are shown in a box from now on, also those that end the program.
    previous_ = SetDesktop(&desktop_);
  }
  ~X11Platform() override {
    SetDesktop(previous_);
    ReleaseX11Window();  // its errors from here on are of the program's own closing
    Close(s_, s_.main);
    XCloseDisplay(s_.screen.display);
  }

  void Open(TForm& form) override {
    const TFormProperties& p = form.Properties;
    const TX11Screen& screen = s_.screen;
    TRect monitor = s_.probe.Monitor;
    if (monitor.IsEmpty())
      monitor = {0, 0, DisplayWidth(screen.display, screen.screen),
                 DisplayHeight(screen.display, screen.screen)};
    // The restored place is counted from the monitor's corner, as from the screen's on one
    // monitor.
    const TRect restored{monitor.Left + p.Left, monitor.Top + p.Top,
                         monitor.Left + p.Left + p.ClientWidth,
                         monitor.Top + p.Top + p.ClientHeight};
    const bool maximised = p.WindowState == wsMaximized;
    // Without a window manager nothing maximises it: it takes the monitor itself.
    const TRect bounds = maximised && !X11WindowManagerRuns(screen) ? monitor : restored;
    s_.main.form = &form;
    s_.main.x11 = {.display = screen.display,
                   .window = CreateX11Window(screen, form,
                                             {.bounds = bounds,
                                              .restored = restored,
                                              .maximised = maximised,
                                              .borderless = p.BorderStyle == bsNone,
                                              .background_later = true}),
                   .black = screen.black};
    if (s_.main.x11.window == 0) throw Exception("cannot open a window");
    WatchX11Window(s_.main.x11.window);
    s_.main.input.window = s_.main.x11.window;
    s_.main.input.wm_protocols = s_.wm_protocols;
    s_.main.input.wm_delete_window = s_.wm_delete_window;
    // The screen's changes of size, which may leave the window on no monitor.
    XSelectInput(screen.display, screen.root, StructureNotifyMask);
    s_.main.picture = std::make_unique<TX11Picture>(s_.main.x11);
    MapAndWait(s_, s_.main);
  }
  void AttachPicture() override { AttachTo(s_.main); }
  TPoint Origin() override { return OriginOf(s_, s_.main); }
  bool Next(TWindowEvent& event) override { return NextFor(s_, s_.main, event); }
  bool Wait(int ms) override { return WaitOn(s_, ms); }
  void Show(const TChanges& changes) override { ShowOn(s_.main, changes); }
  bool MemoryToGive() override {
    return s_.main.picture != nullptr && s_.main.picture->MemoryToGive();
  }
  void GiveMemory() override { s_.main.picture->GiveMemory(); }
  std::uint64_t NowMs() override { return SteadyMs(); }

 private:
  TX11Session s_;
  X11Desktop desktop_{s_};
  TDesktop* previous_ = nullptr;
};

}  // namespace

std::unique_ptr<TPlatform> OpenX11Platform(const char* display) {
  return std::make_unique<X11Platform>(display);
}
