// SPDX-License-Identifier: MIT
#include "platform/x11/x11_wire.h"

#include <cstring>

namespace {

// Views the event's bytes as the struct of its kind, without a copy or a check: the caller must
// have matched the type first, and the result lives no longer than wire.
template <class Wire>
const Wire& As(const xcb_generic_event_t& wire) {
  return reinterpret_cast<const Wire&>(wire);
}

// What a key's and a button's events tell alike: where the pointer was, and when.
template <class Wire, class Record>
void Pointed(const Wire& w, Record& r) {
  // The event's own window is the one it is reported to; event_x and event_y count from that
  // window's corner, root_x and root_y from the root's.
  r.window = w.event;
  r.root = w.root;
  r.subwindow = w.child;
  r.time = w.time;
  r.x = w.event_x;
  r.y = w.event_y;
  r.x_root = w.root_x;
  r.y_root = w.root_y;
  r.state = w.state;
  r.same_screen = w.same_screen;
}

}  // namespace

bool X11EventFromWire(Display* display, const xcb_generic_event_t& wire, unsigned long serial,
                      XEvent& event) {
  // Clears the whole union, so that fields a case does not set read as 0. The record is
  // overwritten even when the answer is false.
  event = XEvent{};
  // 0xA1, say, gives 0x21, a ClientMessage, and its top bit sets send_event below.
  const int type = wire.response_type & 0x7F;
  event.xany.type = type;
  // The caller's full number, as the wire's own sequence field has only 16 bits.
  event.xany.serial = serial;
  // The top bit: sent by another client (SendEvent), not by the server.
  event.xany.send_event = (wire.response_type & 0x80) != 0 ? True : False;
  event.xany.display = display;
  switch (type) {
    case KeyPress:
    case KeyRelease:
      // A key's event and a button's have one layout, on the wire as in Xlib.
      Pointed(As<xcb_key_press_event_t>(wire), event.xkey);
      event.xkey.keycode = As<xcb_key_press_event_t>(wire).detail;
      return true;
    case ButtonPress:
    case ButtonRelease:
      Pointed(As<xcb_button_press_event_t>(wire), event.xbutton);
      event.xbutton.button = As<xcb_button_press_event_t>(wire).detail;
      return true;
    case Expose: {
      const auto& x = As<xcb_expose_event_t>(wire);
      event.xexpose.window = x.window;
      event.xexpose.x = x.x;
      event.xexpose.y = x.y;
      event.xexpose.width = x.width;
      event.xexpose.height = x.height;
      // How many more exposures follow in the same run; 0 marks the last.
      event.xexpose.count = x.count;
      return true;
    }
    case ConfigureNotify: {
      const auto& c = As<xcb_configure_notify_event_t>(wire);
      // The first is the window the event is reported to, the second the one that changed; they
      // differ when a parent listens for its children.
      event.xconfigure.event = c.event;
      event.xconfigure.window = c.window;
      event.xconfigure.above = c.above_sibling;
      event.xconfigure.x = c.x;
      event.xconfigure.y = c.y;
      event.xconfigure.width = c.width;
      event.xconfigure.height = c.height;
      event.xconfigure.border_width = c.border_width;
      event.xconfigure.override_redirect = c.override_redirect;
      return true;
    }
    case MapNotify: {
      const auto& m = As<xcb_map_notify_event_t>(wire);
      event.xmap.event = m.event;
      event.xmap.window = m.window;
      event.xmap.override_redirect = m.override_redirect;
      return true;
    }
    case ReparentNotify: {
      const auto& r = As<xcb_reparent_notify_event_t>(wire);
      event.xreparent.event = r.event;
      event.xreparent.window = r.window;
      event.xreparent.parent = r.parent;
      event.xreparent.x = r.x;
      event.xreparent.y = r.y;
      event.xreparent.override_redirect = r.override_redirect;
      return true;
    }
    case DestroyNotify: {
      const auto& d = As<xcb_destroy_notify_event_t>(wire);
      event.xdestroywindow.event = d.event;
      event.xdestroywindow.window = d.window;
      return true;
    }
    case ClientMessage: {
      const auto& c = As<xcb_client_message_event_t>(wire);
      event.xclient.window = c.window;
      event.xclient.message_type = c.type;
      event.xclient.format = c.format;
      // Xlib gives every format as longs, as five 32-bit items would be.
      if (c.format == 32) {
        // A long has 64 bits on 64-bit Linux, so the items are widened one by one; a byte copy
        // would put two of them into one long.
        for (int i = 0; i < 5; ++i) event.xclient.data.l[i] = static_cast<long>(c.data.data32[i]);
      } else {
        // Formats 8 and 16 share these 20 bytes, which the union also shows as shorts.
        std::memcpy(event.xclient.data.b, c.data.data8, sizeof c.data.data8);
      }
      return true;
    }
    case MappingNotify: {
      const auto& m = As<xcb_mapping_notify_event_t>(wire);
      event.xmapping.request = m.request;
      event.xmapping.first_keycode = m.first_keycode;
      event.xmapping.count = m.count;
      return true;
    }
    default:
      // An error, type 0, ends here too; X11ErrorFromWire takes those.
      return false;
  }
}

XErrorEvent X11ErrorFromWire(Display* display, const xcb_generic_error_t& wire) {
  XErrorEvent error{};
  error.type = 0;
  error.display = display;
  error.resourceid = wire.resource_id;
  // Not the wire's 16-bit count but the one libxcb has widened.
  error.serial = wire.full_sequence;
  error.error_code = wire.error_code;
  error.request_code = wire.major_code;
  // The wire has 16 bits for this and Xlib's record 8, so 300 would come out as 44.
  error.minor_code = static_cast<unsigned char>(wire.minor_code);
  return error;
}
