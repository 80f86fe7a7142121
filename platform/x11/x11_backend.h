// SPDX-License-Identifier: MIT
// All of the X11 platform's state, in one struct, and what its parts do with it: the events
// read off the connection and routed to the window they are for (x11_connection.cpp), and
// the two windows' platforms (x11_platform.cpp). Facts of the display are read once, at
// start, into `screen`.
#pragma once

#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>

#include "platform/event_queue.h"
#include "platform/linux/sound_theme.h"
#include "platform/platform.h"
#include "platform/x11/x11_black_bands.h"
#include "platform/x11/x11_display.h"
#include "platform/x11/x11_events.h"
#include "platform/x11/x11_picture.h"
#include "platform/x11/x11_window.h"
#include "ui/forms.h"

class TMessageBox;

// One window of the program: its form, its picture and how its events translate.
struct TX11FormWindow {
  TForm* form = nullptr;
  TX11Window x11;
  std::unique_ptr<TX11Picture> picture;
  TX11InputState input;
  bool framed = false;  // a window manager took it into a frame of its own
  bool first_frame_shown = false;
  bool icon_given = false;      // at the first idle moment after the first frame
  TX11BlackBands black_around;  // its first frame's surroundings, due
  std::uint64_t band_due = 0;   // the time of the next band
  TEventQueue pending;
};

// An event as libxcb gives it, which it allocates.
struct TFreeWire {
  void operator()(xcb_generic_event_t* e) const { std::free(e); }
};
using TX11Wire = std::unique_ptr<xcb_generic_event_t, TFreeWire>;

struct TX11Backend {
  TX11Probe probe;
  xcb_connection_t* xcb = nullptr;  // the connection's events are read through it
  // Events read before their turn (while a window is mapped, or while libxcb waited for a
  // reply), handled before any later one.
  std::deque<TX11Wire> early;
  // The last request that the events read show the server has done.
  unsigned long processed = 0;
  TX11Screen screen;
  TRect monitor;  // the one under the pointer at start; empty where the display cannot tell
  int screen_width = 0, screen_height = 0;  // as the server last said
  TX11Errors errors;
  TX11Keyboard keyboard;
  // Read at the first idle moment after the first frame (or at an earlier key or click),
  // not at start: no frame waits for the keyboard's description, and no first click.
  bool keyboard_read = false;
  int xkb_event = -1;  // XKB's event type, where the server has XKB
  TX11FormWindow main;
  TX11FormWindow* box = nullptr;  // while an error box is up
  TMessageBox* box_form = nullptr;
  TThemeBell theme_bell;
};

// Maps the window and waits, at most a second, until the server (or a window manager) has
// mapped it; its size then. Where no window manager ran at start and `made` gives the size
// the window was made at, nothing is waited for: the server maps it at once, at that size.
TPixelSize MapAndWait(TX11Backend& b, TX11FormWindow& w, TPixelSize made = {});
// Reads what has come for `w`; false when nothing has.
bool NextX11Event(TX11Backend& b, TX11FormWindow& w, TWindowEvent& event);
// Waits at most `ms` (-1: no end) for the connection to have events; false when the time ran
// out.
bool WaitForX11(TX11Backend& b, int ms);
// Shows the changes on the window.
void ShowOnX11(TX11FormWindow& w, const TChanges& changes);
// Reads the keyboard's description where it has not been read since it last changed.
void ReadKeyboardOnce(TX11Backend& b);
// The platform's timer: the keyboard's reading and the main window's icon, due once the
// first frame is out, and the bands of black around the main window's first frame.
std::uint64_t X11TimerDue(const TX11Backend& b);
void RunX11Timer(TX11Backend& b, std::uint64_t now);
// When the window's next band of black around its first frame is due; 0: none is.
std::uint64_t BandDue(const TX11FormWindow& w);
// Shows that band, where one is due.
void ShowNextBand(TX11FormWindow& w, std::uint64_t now);
// Places the box over the main window, whole on the screen, laid out anew to fit it.
void PlaceX11Box(TX11Backend& b);
