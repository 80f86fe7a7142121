// SPDX-License-Identifier: MIT
#include "platform/x11/x11_window.h"

#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xutil.h>
#include <unistd.h>
#include <xcb/shm.h>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "platform/linux/process.h"

namespace {

// The opaque black of a visual: a visual with more bits than its colours has alpha there,
// and opaque means all of them set.
unsigned long OpaqueBlack(const Visual* v, int depth) {
  // With masks 0xFF0000, 0xFF00 and 0xFF, a depth of 32 leaves 0xFF000000, while a depth of 24
  // leaves 0, as no bit is over.
  const unsigned long colours = v->red_mask | v->green_mask | v->blue_mask;
  // Shifting by the full width of unsigned long is undefined, and that type may have only 32 bits,
  // so depth 32 takes its mask as a constant.
  const unsigned long all = depth >= 32 ? 0xFFFFFFFFul : (1ul << depth) - 1;
  return all & ~colours;
}

// In the order of TX11Atoms' members.
constexpr const char* kAtomNames[] = {"WM_PROTOCOLS",
                                      "WM_DELETE_WINDOW",
                                      "_NET_WM_PING",
                                      "_NET_WM_NAME",
                                      "UTF8_STRING",
                                      "_NET_WM_PID",
                                      "_NET_WM_ICON",
                                      "_NET_WM_WINDOW_TYPE",
                                      "_NET_WM_WINDOW_TYPE_NORMAL",
                                      "_NET_WM_WINDOW_TYPE_DIALOG",
                                      "_NET_WM_STATE",
                                      "_NET_WM_STATE_MODAL",
                                      "_NET_WM_STATE_MAXIMIZED_VERT",
                                      "_NET_WM_STATE_MAXIMIZED_HORZ",
                                      "_MOTIF_WM_HINTS",
                                      "_NET_SUPPORTING_WM_CHECK",
                                      "WM_LOCALE_NAME"};
// Compares sizes alone: a name missing on one side fails to build, two swapped names do not.
static_assert(sizeof(TX11Atoms) == sizeof(Atom) * std::size(kAtomNames));

// Interns all the names in one call; only if that reports failure does it ask for each by itself.
// False lets the server create a name it does not know yet.
TX11Atoms ReadAtoms(Display* d) {
  Atom atoms[std::size(kAtomNames)]{};
  if (XInternAtoms(d, const_cast<char**>(kAtomNames), static_cast<int>(std::size(kAtomNames)),
                   False, atoms) == 0)
    for (std::size_t i = 0; i < std::size(kAtomNames); ++i)
      atoms[i] = XInternAtom(d, kAtomNames[i], False);
  TX11Atoms named{};
  std::memcpy(&named, atoms, sizeof named);
  return named;
}

// MIT-SHM's version, asked where the extension is there (its presence known already where
// it was asked ahead), and its answer.
struct TSharingAsked {
  bool present = false;
  xcb_shm_query_version_cookie_t version{};
};

// Sends the version question without waiting; ReplyOf collects the answer. The extension data
// belongs to the connection's cache and must not be freed here.
TSharingAsked AskSharing(xcb_connection_t* c) {
  const xcb_query_extension_reply_t* shm = xcb_get_extension_data(c, &xcb_shm_id);
  if (shm == nullptr || shm->present == 0) return {};
  return {.present = true, .version = xcb_shm_query_version(c)};
}

// Waits if the answer has not come yet, and may be called once per cookie. An absent extension and
// a failed reply both give the default, not present.
TX11Sharing ReplyOf(xcb_connection_t* c, const TSharingAsked& asked) {
  if (!asked.present) return {};
  xcb_shm_query_version_reply_t* version = xcb_shm_query_version_reply(c, asked.version, nullptr);
  if (version == nullptr) return {};
  const TX11Sharing sharing{
      .present = true, .major = version->major_version, .minor = version->minor_version};
  std::free(version);
  return sharing;
}

// PropModeReplace drops whatever list the property held, so atoms has to be the whole of it.
// Format 32 means an array of longs to Xlib, which Atom's own type matches.
void SetAtoms(Display* d, Window w, Atom property, std::vector<Atom> atoms) {
  XChangeProperty(d, w, property, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
}

}  // namespace

// Taskbars and window switchers read the icon as ARGB in 32-bit items, which Xlib passes
// as longs.
void SetX11Icon(const TX11Screen& s, Window w, TForm& form) {
  const TPixelImage& icon = form.Icon();
  if (icon.Width() == 0 || icon.Height() == 0) return;
  Display* d = s.display;
  const Atom property = s.atoms.net_wm_icon;
  // The property opens with width and height, then the pixels row by row from the top: a 48 by 48
  // icon makes 2 + 2304 = 2306 items.
  std::vector<long> data{icon.Width(), icon.Height()};
  data.reserve(2 +
               static_cast<std::size_t>(icon.Width()) * static_cast<std::size_t>(icon.Height()));
  for (int y = 0; y < icon.Height(); ++y)
    for (int x = 0; x < icon.Width(); ++x) data.push_back(static_cast<long>(icon.Row(y)[x]));
  XChangeProperty(d, w, property, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(data.data()), static_cast<int>(data.size()));
}

TX11Sharing ReadX11Sharing(Display* d) {
  xcb_connection_t* c = XGetXCBConnection(d);
  return ReplyOf(c, AskSharing(c));
}

TX11Screen ReadX11Screen(Display* d, unsigned long visual_id) {
  TX11Screen s;
  s.display = d;
  s.screen = DefaultScreen(d);
  s.root = DefaultRootWindow(d);
  // Asked before the atoms, and so answered with them.
  xcb_connection_t* c = XGetXCBConnection(d);
  // Xlib's own call for this would wait for its answer, so the question goes through XCB on the
  // same connection, and its cookie is redeemed at the end.
  const xcb_get_window_attributes_cookie_t root =
      xcb_get_window_attributes(c, static_cast<xcb_window_t>(s.root));
  const TSharingAsked sharing = AskSharing(c);
  s.visual = DefaultVisual(d, s.screen);
  s.depth = DefaultDepth(d, s.screen);
  s.colormap = DefaultColormap(d, s.screen);
  if (visual_id != 0) {
    XVisualInfo wanted{};
    wanted.visualid = visual_id;
    int n = 0;
    // Finding none leaves the default visual, depth and colormap in place together.
    if (XVisualInfo* found = XGetVisualInfo(d, VisualIDMask, &wanted, &n); found != nullptr) {
      if (n > 0) {
        s.visual = found->visual;
        s.depth = found->depth;
        // X refuses a window whose colormap was made for another visual, so a chosen visual gets
        // one of its own.
        s.colormap = XCreateColormap(d, s.root, s.visual, AllocNone);
      }
      XFree(found);
    }
  }
  s.black = OpaqueBlack(s.visual, s.depth);
  s.atoms = ReadAtoms(d);
  s.sharing = ReplyOf(c, sharing);
  if (xcb_get_window_attributes_reply_t* attributes =
          xcb_get_window_attributes_reply(c, root, nullptr);
      attributes != nullptr) {
    // Only one client at a time may select this on the root, and window managers do, so the bit
    // among all clients' masks tells of one. A failed reply leaves the field false.
    s.managed_at_start = (attributes->all_event_masks & SubstructureRedirectMask) != 0;
    std::free(attributes);
  }
  return s;
}

// Asks the server anew at each call, a round trip, where managed_at_start keeps the answer from
// the start.
bool X11WindowManagerRuns(const TX11Screen& s) {
  XWindowAttributes root{};
  return XGetWindowAttributes(s.display, s.root, &root) != 0 &&
         (root.all_event_masks & SubstructureRedirectMask) != 0;
}

// The properties are set while the window is unmapped, so that a window manager finds them
// complete at mapping. The bounds need a positive width and height: X refuses 0, and the casts
// turn a negative one huge.
Window CreateX11Window(const TX11Screen& s, const TForm& form, const TX11WindowPlan& plan) {
  Display* d = s.display;
  const TX11Atoms& a = s.atoms;
  XSetWindowAttributes attributes{};
  attributes.background_pixel = s.black;
  attributes.background_pixmap = None;
  // Without a border pixel the border would be copied from the parent, which X refuses when the
  // window's depth differs from the root's.
  attributes.border_pixel = 0;
  attributes.colormap = s.colormap;
  attributes.event_mask =
      ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask | KeyPressMask;
  const TRect& b = plan.bounds;
  // Only one of the background's two is sent: with both, the pixel is what counts.
  const unsigned long background = plan.background_later ? CWBackPixmap : CWBackPixel;
  const Window w =
      XCreateWindow(d, s.root, b.Left, b.Top, static_cast<unsigned>(b.Width()),
                    static_cast<unsigned>(b.Height()), 0, s.depth, InputOutput, s.visual,
                    background | CWBorderPixel | CWColormap | CWEventMask, &attributes);
  if (w == 0) return 0;

  // The restored place and size are the user's own, as the form's resource gives them.
  XSizeHints* size = XAllocSizeHints();
  XWMHints* hints = XAllocWMHints();
  XClassHint* class_hint = XAllocClassHint();
  std::string caption = form.Properties.Caption;
  std::string name = ProgramName();
  char* caption_text = caption.data();
  XTextProperty title{};
  // Xlib's own allocations, asked for here: the program's lack of memory.
  if (size == nullptr || hints == nullptr || class_hint == nullptr ||
      XStringListToTextProperty(&caption_text, 1, &title) == 0)
    EndOutOfMemory();
  {
    // The window was created at plan.bounds; the hints carry plan.restored, so the two may differ.
    size->flags = USPosition | USSize;
    size->x = plan.restored.Left;
    size->y = plan.restored.Top;
    size->width = plan.restored.Width();
    size->height = plan.restored.Height();
    hints->flags = InputHint | StateHint;
    hints->input = True;
    hints->initial_state = NormalState;
    class_hint->res_name = name.data();
    class_hint->res_class = name.data();
    // Also the machine's name, beside the process's number below: a window manager may end
    // the process of a window that no longer answers its pings.
    XSetWMProperties(d, w, &title, &title, nullptr, 0, size, hints, class_hint);
    XFree(title.value);
  }
  XFree(size);
  XFree(hints);
  XFree(class_hint);
  // WM_NAME above has the type STRING, which is Latin-1; this property carries the caption's bytes
  // as UTF-8, counted without the closing NUL.
  XChangeProperty(d, w, a.net_wm_name, a.utf8_string, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(caption.data()),
                  static_cast<int>(caption.size()));
  // A long, not a pid_t: Xlib reads format 32 items as longs and would run past a 4-byte value on
  // a 64-bit machine.
  const long pid = getpid();
  XChangeProperty(d, w, a.net_wm_pid, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
  Atom protocols[] = {a.wm_delete_window, a.net_wm_ping};
  // With these listed, a close or a ping comes as a ClientMessage, which needs no bit in the
  // window's event mask.
  XSetWMProtocols(d, w, protocols, 2);
  if (plan.transient_for != 0) {
    XSetTransientForHint(d, w, plan.transient_for);
    SetAtoms(d, w, a.net_wm_window_type, {a.net_wm_window_type_dialog});
    SetAtoms(d, w, a.net_wm_state, {a.net_wm_state_modal});
  } else {
    SetAtoms(d, w, a.net_wm_window_type, {a.net_wm_window_type_normal});
  }
  if (plan.borderless) {
    // Motif's hints, which window managers read for decorations: flags, functions,
    // decorations (none), input mode, status.
    long motif[5] = {2, 0, 0, 0, 0};
    const Atom atom = a.motif_wm_hints;
    XChangeProperty(d, w, atom, atom, 32, PropModeReplace, reinterpret_cast<unsigned char*>(motif),
                    5);
  }
  // Written directly because the window is unmapped; once mapped, a change of state has to be
  // asked of the window manager by a message to the root.
  if (plan.maximised)
    SetAtoms(d, w, a.net_wm_state, {a.net_wm_state_maximized_vert, a.net_wm_state_maximized_horz});
  return w;
}
