// SPDX-License-Identifier: MIT
// The X11 platform on Xlib: the main window and an error box over it, each a TPlatform over
// the one backend (x11_backend.h), and the desktop's services.
#include <X11/XKBlib.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <memory>

#include "platform/bell.h"
#include "platform/linux/process.h"
#include "platform/platform.h"
#include "platform/steady_clock.h"
#include "platform/x11/x11_backend.h"
#include "platform/x11/x11_monitors.h"
#include "ui/message_box.h"
#include "ui/sysutils.h"

namespace {

void AttachTo(TX11FormWindow& w, TPixelSize size) {
  // A new size the server shows black itself; what was still due of the old is blacked
  // with it, by the background that the first frame gave the window.
  if (w.first_frame_shown && w.black_around.Due() && w.x11.window != 0)
    XClearWindow(w.x11.display, w.x11.window);
  w.black_around.Stop();
  w.picture->Attach(w.form->Image(), size.Width, size.Height);
}

void Close(TX11Backend& b, TX11FormWindow& w) {
  if (w.form != nullptr) w.form->Image().Lend(nullptr, 0, 0, 0);
  w.picture.reset();
  if (w.x11.window != 0) XDestroyWindow(b.screen.display, w.x11.window);
  XFlush(b.screen.display);
  w.black_around.Stop();
  w.form = nullptr;
  w.x11 = {};
  w.pending.Clear();
}

TPoint OriginOf(TX11Backend& b, const TX11FormWindow& w) {
  TPoint p;
  Window child = 0;
  XTranslateCoordinates(b.screen.display, w.x11.window, b.screen.root, 0, 0, &p.X, &p.Y, &child);
  return p;
}

void ListenTo(const TX11Backend& b, TX11FormWindow& w) {
  w.input.window = w.x11.window;
  w.input.wm_protocols = b.screen.atoms.wm_protocols;
  w.input.wm_delete_window = b.screen.atoms.wm_delete_window;
}

// Where the box goes: over the part of the main window that shows, on the monitor that
// holds most of it, laid out to fit that monitor (less a window manager's frame).
TRect BoxPlace(TX11Backend& b) {
  const TRect screen{0, 0, b.screen_width, b.screen_height};
  const TPoint origin = OriginOf(b, b.main);
  TRect over = Intersect(
      {origin.X, origin.Y, origin.X + b.main.input.width, origin.Y + b.main.input.height}, screen);
  if (over.IsEmpty()) over = screen;
  std::vector<TRect> monitors = X11Monitors(b.screen.display);
  TRect room = Intersect(
      MonitorUnder(monitors, {over.Left + over.Width() / 2, over.Top + over.Height() / 2}), screen);
  if (room.IsEmpty()) room = screen;
  over = Intersect(over, room);
  if (over.IsEmpty()) over = room;
  // A frame's border and caption, where a window manager adds them.
  const bool framed = X11WindowManagerRuns(b.screen);
  TMessageBox& box = *b.box_form;
  box.Fit(1, room.Width() - (framed ? 16 : 0), room.Height() - (framed ? 48 : 0));
  const int width = box.Properties.ClientWidth, height = box.Properties.ClientHeight;
  const int left =
      std::max(room.Left, std::min(over.Left + (over.Width() - width) / 2, room.Right - width));
  const int top =
      std::max(room.Top, std::min(over.Top + (over.Height() - height) / 2, room.Bottom - height));
  return {left, top, left + width, top + height};
}

// A box of fixed size, placed here.
void HintBox(Display* d, Window window, const TRect& at) {
  if (XSizeHints* size = XAllocSizeHints(); size != nullptr) {
    size->flags = PPosition | PMinSize | PMaxSize;
    size->x = at.Left;
    size->y = at.Top;
    size->min_width = size->max_width = at.Width();
    size->min_height = size->max_height = at.Height();
    XSetWMNormalHints(d, window, size);
    XFree(size);
  }
}

// The error box over the main window, while it is up.
class X11Box : public TPlatform {
 public:
  X11Box(TX11Backend& b, TMessageBox& box) : b_(b) {
    b_.box = &w_;
    b_.box_form = &box;
    b_.main.pending.Hold(true);
  }
  ~X11Box() override {
    Display* d = b_.screen.display;
    Close(b_, w_);
    // Its closing's own requests among its own: refused quietly where it was destroyed.
    b_.errors.box_to = NextRequest(d);
    // The keyboard's focus back where it was, where the box took it.
    if (took_focus_ && b_.main.x11.window != 0) {
      const Window back = focus_before_ == b_.main.x11.window ? b_.main.x11.window : PointerRoot;
      XSetInputFocus(d, back, RevertToPointerRoot, CurrentTime);
      XFlush(d);
    }
    b_.main.pending.Hold(false);
    b_.box = nullptr;
    b_.box_form = nullptr;
  }

  TPixelSize Open(TForm& form) override {
    Display* d = b_.screen.display;
    w_.form = &form;
    const TRect at = BoxPlace(b_);
    b_.errors.box_from = NextRequest(d);
    b_.errors.box_to = 0;
    b_.errors.box_destroyed = false;
    w_.x11 = {
        .display = d,
        .window = CreateX11Window(
            b_.screen, form, {.bounds = at, .restored = at, .transient_for = b_.main.x11.window}),
        .black = b_.screen.black};
    if (w_.x11.window == 0) throw Exception("cannot open the error box");
    b_.errors.box = w_.x11.window;
    ListenTo(b_, w_);
    HintBox(d, w_.x11.window, at);
    w_.picture = std::make_unique<TX11Picture>(w_.x11, b_.screen.visual, b_.screen.depth,
                                               b_.screen.sharing, &b_.processed);
    const TPixelSize size = MapAndWait(b_, w_);
    // Without a window manager nothing gives it the keyboard: it takes it, so that Enter,
    // Space, Escape and Alt+F4 reach it wherever the pointer is.
    if (!X11WindowManagerRuns(b_.screen) && w_.x11.window != 0) {
      int revert = 0;
      XGetInputFocus(d, &focus_before_, &revert);
      XSetInputFocus(d, w_.x11.window, RevertToPointerRoot, CurrentTime);
      took_focus_ = true;
    }
    return size;
  }
  void AttachPicture(TPixelSize size) override { AttachTo(w_, size); }
  TPoint Origin() override { return OriginOf(b_, w_); }
  // The window manager's close comes as Close, which the box takes as OK.
  bool Next(TWindowEvent& event) override { return NextX11Event(b_, w_, event); }
  bool Wait(int ms) override { return WaitForX11(b_, ms); }
  void Show(const TChanges& changes) override { ShowOnX11(w_, changes); }
  // The main window's black goes on around its first frame while the box is up.
  std::uint64_t TimerDue() override { return X11TimerDue(b_); }
  void RunTimer() override { RunX11Timer(b_, SteadyMs()); }

 private:
  TX11Backend& b_;
  TX11FormWindow w_;
  // Where the keyboard's focus was before the box took it, without a window manager.
  bool took_focus_ = false;
  Window focus_before_ = None;
};

class X11Platform : public TPlatform {
 public:
  explicit X11Platform(const char* name) {
    b_.probe = ProbeX11Display(name);
    EndWhenX11Lost(b_.errors);
    Display* d = b_.probe.Connection;
    b_.xcb = XGetXCBConnection(d);
    b_.screen = ReadX11Screen(d, b_.probe.VisualId);
    b_.monitor = X11MonitorAnswer(d, b_.probe.MonitorAsked);  // come with the screen's
    b_.screen_width = DisplayWidth(d, b_.screen.screen);
    b_.screen_height = DisplayHeight(d, b_.screen.screen);
    int opcode = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    if (XkbQueryExtension(d, &opcode, &b_.xkb_event, &error, &major, &minor)) {
      const unsigned wanted = XkbNewKeyboardNotifyMask | XkbMapNotifyMask | XkbNamesNotifyMask;
      XkbSelectEvents(d, XkbUseCoreKbd, wanted, wanted);
    } else {
      b_.xkb_event = -1;
    }
  }
  ~X11Platform() override {
    b_.errors.watched = 0;  // its errors from here on are of the program's own closing
    Close(b_, b_.main);
    XCloseDisplay(b_.screen.display);
    ForgetX11Errors();
  }

  TPixelSize Open(TForm& form) override {
    const TFormProperties& p = form.Properties;
    const TX11Screen& screen = b_.screen;
    TRect monitor = b_.monitor;
    if (monitor.IsEmpty()) monitor = {0, 0, b_.screen_width, b_.screen_height};
    // The restored place is counted from the monitor's corner, as from the screen's on one
    // monitor.
    const TRect restored{monitor.Left + p.Left, monitor.Top + p.Top,
                         monitor.Left + p.Left + p.ClientWidth,
                         monitor.Top + p.Top + p.ClientHeight};
    const bool maximised = p.WindowState == wsMaximized;
    // Without a window manager nothing maximises it: it takes the monitor itself.
    const TRect bounds = maximised && !screen.managed_at_start ? monitor : restored;
    b_.main.form = &form;
    b_.main.x11 = {.display = screen.display,
                   .window = CreateX11Window(screen, form,
                                             {.bounds = bounds,
                                              .restored = restored,
                                              .maximised = maximised,
                                              .borderless = p.BorderStyle == bsNone,
                                              // A window manager's resize would show
                                              // what lay under a window without one.
                                              .background_later = !screen.managed_at_start}),
                   .black = screen.black};
    if (b_.main.x11.window == 0) throw Exception("cannot open a window");
    b_.errors.watched = b_.main.x11.window;
    ListenTo(b_, b_.main);
    // The screen's changes of size, which may leave the window on no monitor.
    XSelectInput(screen.display, screen.root, StructureNotifyMask);
    b_.main.picture = std::make_unique<TX11Picture>(b_.main.x11, screen.visual, screen.depth,
                                                    screen.sharing, &b_.processed);
    return MapAndWait(b_, b_.main, {bounds.Width(), bounds.Height()});
  }
  void AttachPicture(TPixelSize size) override { AttachTo(b_.main, size); }
  TPoint Origin() override { return OriginOf(b_, b_.main); }
  bool Next(TWindowEvent& event) override { return NextX11Event(b_, b_.main, event); }
  bool Wait(int ms) override { return WaitForX11(b_, ms); }
  void Show(const TChanges& changes) override { ShowOnX11(b_.main, changes); }
  std::uint64_t TimerDue() override { return X11TimerDue(b_); }
  void RunTimer() override { RunX11Timer(b_, SteadyMs()); }
  bool PictureToPrefault() override {
    return b_.main.picture != nullptr && b_.main.picture->PagesToPrefault();
  }
  void PrefaultPicture() override { b_.main.picture->Prefault(); }

  void Bell() override {
    Display* d = b_.screen.display;
    RingBell({.SoundTheme = [this] { return b_.theme_bell.Ring(); },
              .WindowSystem =
                  [d] {
                    // Desktops on X turn the display's bell into their alert sound.
                    XBell(d, 0);
                    XFlush(d);
                    return true;
                  },
              .Terminal = RingTerminalBell});
  }
  TPoint CursorPos() override {
    Window root = 0, child = 0;
    TPoint p;
    int wx = 0, wy = 0;
    unsigned mask = 0;
    XQueryPointer(b_.screen.display, b_.screen.root, &root, &child, &p.X, &p.Y, &wx, &wy, &mask);
    return p;
  }
  std::unique_ptr<TPlatform> OpenBox(TMessageBox& box) override {
    if (b_.box != nullptr || b_.main.x11.window == 0) return nullptr;
    return std::make_unique<X11Box>(b_, box);
  }

 private:
  TX11Backend b_;
};

}  // namespace

void PlaceX11Box(TX11Backend& b) {
  const TRect at = BoxPlace(b);
  Display* d = b.screen.display;
  HintBox(d, b.box->x11.window, at);
  XMoveResizeWindow(d, b.box->x11.window, at.Left, at.Top, static_cast<unsigned>(at.Width()),
                    static_cast<unsigned>(at.Height()));
  XFlush(d);
}

std::unique_ptr<TPlatform> OpenX11Platform(const char* display) {
  return std::make_unique<X11Platform>(display);
}
