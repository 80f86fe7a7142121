// SPDX-License-Identifier: MIT
// The X display: what the program reads of it at start, how the program ends when the
// display or the window goes away, and what it asks of the server for its window.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <span>
#include <string>

#include "ui/graphics.h"

// The monitor under the pointer, asked in two steps: the first waits for one round trip,
// the second for the answers to questions already sent, which the questions sent between
// share a round trip with.
struct TX11MonitorQuestion {
  TPoint pointer;
  bool asked = false;                // where the display can tell monitors apart
  unsigned active = 0, screens = 0;  // the requests, by sequence number
};

struct TX11Probe {
  Display* Connection = nullptr;  // the caller's to close
  // A visual with 8 bits a channel, where the screen's default visual has other depths; 0
  // keeps the default.
  unsigned long VisualId = 0;
  // The monitor under the pointer, in screen coordinates, its answer still to be read
  // (X11MonitorAnswer).
  TX11MonitorQuestion MonitorAsked;
};

// Reads it from the display of this name. Throws Exception naming the display and the
// reason when it cannot be opened or drawn on; says nothing on stderr itself. The events of
// the connection are the program's to read (through libxcb), not Xlib's.
TX11Probe ProbeX11Display(const std::string& name);

// What the program's one handler of Xlib's protocol errors needs to know, kept in the
// platform's state: Xlib's handlers carry no data of their own.
struct TX11Errors {
  // The main window: errors saying that it no longer exists end the program (0: none is).
  Window watched = 0;
  // The error box's window, and its requests by serial: from its opening to its closing (0:
  // still open). Once another program has destroyed it, the errors of those still on their
  // way (about its window, and the graphics contexts made for it) are its end's, said
  // nowhere: the box closes as by its OK.
  Window box = 0;
  unsigned long box_from = 0, box_to = 0;
  bool box_destroyed = false;
};

// From now on a lost connection to the display ends the program at once, with one line on
// stderr and exit code 1, without touching the display again; so do errors saying that the
// watched window no longer exists. Other protocol errors are reported and the program goes
// on. `errors` is read and written by the handlers for as long as the display is open.
void EndWhenX11Lost(TX11Errors& errors);

// `errors` is read no more (before it goes): errors are reported from now on.
void ForgetX11Errors();

// Reports an error read off the connection as Xlib's handler does those it reads itself:
// quietly, on stderr, or by ending the program where it says the main window is gone.
void ReportX11Error(Display* display, XErrorEvent& error);
// Ends the program for a lost connection, with one line on stderr and exit code 1.
[[noreturn]] void EndX11Lost(Display* display);

// The program's window on its display.
struct TX11Window {
  Display* display = nullptr;  // nullptr: not on X11
  Window window = 0;
  unsigned long black = 0;  // the window's opaque black pixel
};
