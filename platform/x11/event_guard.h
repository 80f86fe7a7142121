// SPDX-License-Identifier: MIT
// What of the X display's events reaches SDL. Events are sifted as Xlib reads them off the
// connection, before SDL sees them, for the program's one window:
//  - releases of keys other than modifiers are dropped: the program uses none, and SDL
//    searches the whole queue of events for a key repeat at each one, which makes a backlog
//    with keys cost its square. Presses all stay, and so do the modifiers' releases, which
//    SDL's modifier state needs;
//  - drag-and-drop messages (Xdnd) are dropped: the program takes no drops, and SDL's code
//    for them trusts what another client offers;
//  - a size sent by another client (a synthetic ConfigureNotify) is replaced by the size the
//    server last reported: window managers may send one for a new position, never for a
//    size that the server has not made;
//  - focus changes sent by another client are dropped: the server sends the real ones.
#pragma once

#include <X11/Xlib.h>

// From now on, for `window` on `display`; once per process.
void GuardX11Events(Display* display, Window window);

// Whether the screen changed its size since the last call (the root window's size, as the
// server reports it, where the program asked for it).
bool TakeX11ScreenChange();
