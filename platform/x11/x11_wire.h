// SPDX-License-Identifier: MIT
// The events the program reads off its X connection itself, as libxcb gives them, in the
// Xlib records that the translation (x11_events.h) takes: the program owns the event
// queue, so that no library reads ahead of it without bound. A function of the wire's
// bytes alone, which a table can test.
#pragma once

#include <X11/Xlib.h>
#include <xcb/xcb.h>

// The Xlib record of an event of the kinds the program reads (keys, buttons, exposures,
// configures, maps, reparents, destroys, client messages, mapping changes); false for any
// other, and for errors (response type 0). `serial` is the event's full sequence number.
bool X11EventFromWire(Display* display, const xcb_generic_event_t& wire, unsigned long serial,
                      XEvent& event);
// The Xlib record of an error read off the connection.
XErrorEvent X11ErrorFromWire(Display* display, const xcb_generic_error_t& wire);
