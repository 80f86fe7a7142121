// SPDX-License-Identifier: MIT
// A top-level window of the program on an X display, with what window managers read of it.
#pragma once

#include <X11/Xlib.h>

#include "ui/forms.h"
#include "ui/graphics.h"

// The names the program uses, asked of the server once, at start, in one round trip.
struct TX11Atoms {
  Atom wm_protocols, wm_delete_window, net_wm_ping, net_wm_name, utf8_string, net_wm_pid,
      net_wm_icon, net_wm_window_type, net_wm_window_type_normal, net_wm_window_type_dialog,
      net_wm_state, net_wm_state_modal, net_wm_state_maximized_vert, net_wm_state_maximized_horz,
      motif_wm_hints, net_supporting_wm_check,
      wm_locale_name;  // Xlib's own, for the window's properties: found in its cache then
};

// What the server offers of MIT-SHM.
struct TX11Sharing {
  bool present = false;
  int major = 0, minor = 0;
};

// Reads it: one round trip, or none where it was asked ahead.
TX11Sharing ReadX11Sharing(Display* display);

// The screen's facts, read once at start.
struct TX11Screen {
  Display* display = nullptr;
  int screen = 0;
  Window root = 0;
  Visual* visual = nullptr;
  int depth = 0;
  Colormap colormap = 0;
  unsigned long black = 0;  // the visual's opaque black
  TX11Atoms atoms{};
  TX11Sharing sharing;
  bool managed_at_start = false;  // a window manager ran when the screen was read
};

// The screen's facts for the visual of this id (0: the default one), their questions sent
// together.
TX11Screen ReadX11Screen(Display* display, unsigned long visual_id);

// Whether a window manager runs on the screen (one has the root's structure redirected).
bool X11WindowManagerRuns(const TX11Screen& s);

// Gives the window the form's icon (drawn at the form's first asking).
void SetX11Icon(const TX11Screen& s, Window w, TForm& form);

struct TX11WindowPlan {
  TRect bounds;              // where it opens, in root coordinates
  TRect restored;            // where a window manager restores it to
  bool maximised = false;    // asked of the window manager
  bool borderless = false;   // asked of the window manager
  Window transient_for = 0;  // the window it belongs to, for a box
  // No background until the first frame is shown: the server then blacks nothing before it.
  // For a window that opens at its final size: one made larger before its first frame would
  // show what lay under it there.
  bool background_later = false;
};

// Creates the window of the form's caption and icon, unmapped: a black background (or none
// yet), the events the program reads selected, and the properties a window manager reads set (its
// name, class, machine and process, the close and ping protocols, its icon, its
// decorations and its state). 0 when the server refuses it.
Window CreateX11Window(const TX11Screen& s, const TForm& form, const TX11WindowPlan& plan);
