// SPDX-License-Identifier: MIT
#include "platform/x11/x11_display.h"

#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <unistd.h>
#include <xcb/shm.h>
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
#include "platform/x11/x11_monitors.h"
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
  if (display != nullptr) {
    // Before any request: Xlib would read the events into a queue of its own as fast as
    // they come, however many, where the program reads them one by one.
    XSetEventQueueOwner(display, XCBOwnsEventQueue);
    return display;
  }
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

// Xlib's handlers carry no data: the one pointer to what they need.
TX11Errors* errors_in_use = nullptr;

// Xlib's own handler ends the process through exit, whose clean-up would talk to the dead
// connection again.
int ConnectionLost(Display* display) {
  EndX11Lost(display);
}

// Whether the error is one to say nothing of: a refusal asked for, or the drawing of a box
// that another program destroyed. Errors saying that the main window is gone end the
// program.
bool Quiet(TX11Errors& errors, const XErrorEvent& error) {
  const bool gone = error.error_code == BadWindow || error.error_code == BadDrawable;
  if (gone && errors.watched != 0 && error.resourceid == errors.watched)
    EndWithError("the window was destroyed by another program");
  // Errors come as they are read, before the events read with them are handled: the first
  // that says the box is gone tells it, before its DestroyNotify does.
  if (gone && errors.box != 0 && error.resourceid == errors.box) errors.box_destroyed = true;
  return errors.box_destroyed && error.serial >= errors.box_from &&
         (errors.box_to == 0 || error.serial < errors.box_to) &&
         (gone || error.error_code == BadGC || error.error_code == BadMatch);
}

// Xlib's own handler of a protocol error ends the process. Most errors are no reason to
// end (a request that reaches a window just destroyed while the program closes): say what
// it was, and go on.
int ProtocolError(Display* display, XErrorEvent* error) {
  if (errors_in_use != nullptr && Quiet(*errors_in_use, *error)) return 0;
  char text[256];
  XGetErrorText(display, error->error_code, text, sizeof text);
  std::fprintf(stderr, "%s: X error (request %d): %s\n", ProgramName(), error->request_code, text);
  return 0;
}

}  // namespace

TX11Probe ProbeX11Display(const std::string& name) {
  Display* d = Open(name);
  // Asked ahead: answered with the other questions, and known when the picture is made.
  xcb_prefetch_extension_data(XGetXCBConnection(d), &xcb_shm_id);
  TX11Probe found;
  try {
    const int screen = DefaultScreen(d);
    found.VisualId = VisualFor(d, screen, name);
    found.MonitorAsked = AskX11MonitorUnderPointer(d, screen);
  } catch (...) {
    XCloseDisplay(d);
    throw;
  }
  found.Connection = d;
  return found;
}

void ReportX11Error(Display* display, XErrorEvent& error) {
  ProtocolError(display, &error);
}

void EndX11Lost(Display* display) {
  char line[512];
  std::snprintf(line, sizeof line, "lost the connection to display %s", DisplayString(display));
  EndWithError(line);
}

void EndWhenX11Lost(TX11Errors& errors) {
  errors_in_use = &errors;
  XSetErrorHandler(ProtocolError);
  XSetIOErrorHandler(ConnectionLost);
}

void ForgetX11Errors() {
  errors_in_use = nullptr;
}
