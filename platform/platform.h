// SPDX-License-Identifier: MIT
// What a platform gives the program, and its limits: the one seam between the component
// layer (ui/) and the machine. The layer knows nothing below it; a platform implements
// these and is picked by the entry point alone.
//
// A platform gives:
//  - a window system (TWindowSystem, ui/forms.h). Run(form, client) opens one window for the
//    form, of the form's properties (borderless, maximised on the monitor under the pointer
//    where the form asks), and until the form is closed:
//      - lends the form's picture (TForm::Image) memory that it shows, black at start and
//        after every new size, and blacked by the platform in the cheapest way it knows;
//      - delivers the window's events to the client in the order they came, none dropped
//        however long the backlog: presses and releases of the mouse in client pixels, key
//        presses as virtual keys with their modifiers, Resize with the picture's new size,
//        then Paint, Move with the client area's origin on the screen, and Close (Alt+F4 or
//        the window manager's close);
//      - handles all that is pending before it shows, then shows what the canvas changed
//        (TCanvas::TakeChanged): the boxes blacked out, then the boxes drawn; at least every
//        50 ms under a flood; and after a new size, all that is drawn once more when the
//        window system has settled;
//      - shows an error once and goes on where only the picture fails (a size beyond
//        memory: no picture until a size fits);
//  - desktop services (TDesktop, ui/desktop.h) in use while the window system is open: the
//    bell (the sound theme, else the window system's, else the terminal's), the pointer in
//    screen pixels, and an error box (also on stderr).
//
// Its limits: one window; a picture of 32-bit pixels, 8 bits a channel (converted where the
// screen has fewer), in the screen's own pixels also on a scaled output; no text input,
// drops or clipboard; nothing another client sends is taken for the server's word. An end that the
// user did not ask for (a lost connection, a destroyed window) is one line on stderr and exit code
// 1, at once: the platform does not return then.
#pragma once

#include <memory>

#include "ui/forms.h"

// The SDL2 platform: X11 where DISPLAY is set, else Wayland where WAYLAND_DISPLAY is (or
// the one SDL_VIDEODRIVER names). Throws Exception, saying why, when no window can be had.
std::unique_ptr<TWindowSystem> OpenSdlPlatform();
