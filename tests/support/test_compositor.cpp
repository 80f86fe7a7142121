// SPDX-License-Identifier: MIT
// Every object the client makes is served by one dispatcher: it makes the objects a request
// creates, destroys an object at its destructor request, and reacts only to the requests
// this compositor has a use for. The rest are taken and forgotten, as the protocol allows.
#include "test_compositor.h"

#include <fcntl.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <wayland-server.h>
#include <xkbcommon/xkbcommon.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "viewporter-server-protocol.h"
#include "x_session.h"
#include "xdg-output-unstable-v1-server-protocol.h"
#include "xdg-shell-server-protocol.h"

// Runs a small Wayland compositor on a thread of its own, so that a test can send a client events
// and look at what it answers. Requests reach one dispatcher through libwayland's event loop; they
// change the surfaces and windows kept here, and a commit makes pending values current and copies
// the picture into the state a test reads. Calls that send events take the same mutex, queue the
// events and flush them. The thread signals after each round, so a waiting test looks at the state
// again.
std::uint32_t TestFrame::Pixel(int x, int y) const {
  // No stored pixel equals this, as Commit keeps only the low 24 bits of each.
  if (x < 0 || y < 0 || x >= width || y >= height) return 0xFFFFFFFFu;
  return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                static_cast<std::size_t>(x)];
}

namespace {

// Milliseconds for the events' timestamps, from a clock that is not set back. Cut to 32 bits, the
// count wraps after about 49.7 days.
std::uint32_t NowMs() {
  return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

// The us layout's keymap as text, and its Num Lock mask.
std::pair<std::string, std::uint32_t> UsKeymap() {
  // A step that fails leaves a null, and the pair then keeps its empty text and its mask of 0.
  xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  const xkb_rule_names names{"evdev", "pc105", "us", "", ""};
  xkb_keymap* keymap = context != nullptr
                           ? xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS)
                           : nullptr;
  std::pair<std::string, std::uint32_t> out{"", 0};
  if (keymap != nullptr) {
    char* text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
    if (text != nullptr) out.first = text;
    // The text is the caller's to free; the string above has its own copy.
    std::free(text);
    const xkb_mod_index_t num = xkb_keymap_mod_get_index(keymap, XKB_MOD_NAME_NUM);
    // The modifiers event takes masks, not indices: index 4 becomes 1 << 4 = 16.
    if (num != XKB_MOD_INVALID) out.second = 1u << num;
    xkb_keymap_unref(keymap);
  }
  xkb_context_unref(context);
  return out;
}

}  // namespace

// The compositor's state, used by its own thread and the test's. Once the thread runs, both hold
// the mutex while they touch it, until the destructor has joined the thread. Windows go by index:
// toplevels and state.toplevels grow together and lose no entry, so an index stays good after its
// window is gone.
struct TestCompositor::Impl {
  // A surface's values come in two sets: requests write the pending ones, and Commit makes them
  // current, as the protocol has it.
  struct Surface {
    wl_resource* buffer = nullptr;  // the one shown
    wl_resource* pending = nullptr;
    // Set by attach and cleared by commit. It tells a commit that attached a null buffer from one
    // that attached nothing, since pending may be null in both.
    bool attached = false;
    int scale = 1, pending_scale = 1;
    // -1 stands for no destination, which is also what the protocol has a client send to unset
    // one.
    int viewport_width = -1, viewport_height = -1, pending_vw = -1, pending_vh = -1;
    wl_resource* xdg = nullptr;
    // The window's index in toplevels and state.toplevels, or -1 for a surface that is not a
    // window.
    int toplevel = -1;
    bool entered = false;
    int shown_width = 0, shown_height = 0;  // a surface of no window's: its last buffer
    std::vector<wl_resource*> callbacks;
    std::set<wl_resource*> released;  // its buffers let go of, not attached since
  };
  // The window's live objects. Each pointer turns null when its object is destroyed, while the
  // entry itself stays.
  struct Toplevel {
    wl_resource* resource = nullptr;
    wl_resource* surface = nullptr;
    // The last serial the client acknowledged; Commit records it with each commit, which ties a
    // picture to the configure it answers.
    std::uint32_t acked = 0;
    bool configured = false;
  };

  TestCompositorOptions options;
  ScratchFolder folder{"test-compositor"};
  std::string socket_name = "spots-test-compositor";
  wl_display* display = nullptr;
  wl_protocol_logger* logger = nullptr;
  wl_event_loop* loop = nullptr;
  std::thread thread;
  bool stop = false;
  std::mutex mutex;
  // Notified after each round of the thread, whether or not the state changed.
  std::condition_variable changed;
  TestCompositorState state;

  std::string keymap;
  std::uint32_t num_lock = 0;
  std::map<wl_resource*, Surface> surfaces;
  std::map<wl_resource*, wl_resource*> xdg_surfaces;  // xdg_surface: its wl_surface
  std::map<wl_resource*, wl_resource*> viewports;     // wp_viewport: its wl_surface
  std::vector<Toplevel> toplevels;                    // by index, as state.toplevels
  std::vector<std::vector<wl_resource*>> outputs;     // each output's resources
  std::vector<wl_resource*> pointers, keyboards, touches;
  wl_resource* pointer_focus = nullptr;
  wl_resource* cursor_surface = nullptr;
  int cursor_hot_x = 0, cursor_hot_y = 0;
  wl_resource* keyboard_focus = nullptr;
  // While set, Commit keeps a replaced buffer in held instead of giving it back to the client.
  bool hold = false;
  std::map<wl_resource*, wl_resource*> held;  // buffer: the surface it was shown on
  // Buffers, each with a listener for its end, so that no pointer to one outlives it.
  struct TrackedBuffer {
    // Linked by address into the buffer's list of listeners, so the struct lives on the heap and
    // must not move. The callback gets from this member back to the whole struct.
    wl_listener listener;
    Impl* impl;
  };
  std::map<wl_resource*, std::unique_ptr<TrackedBuffer>> buffers;

  static Impl* Of(wl_resource* r) { return static_cast<Impl*>(wl_resource_get_user_data(r)); }

  // --- Objects ---

  static void Destroyed(wl_resource* r) {
    Impl* impl = Of(r);
    if (impl == nullptr) return;
    impl->Forget(r);
  }
  // Takes a destroyed object out of whatever holds it. It runs for objects of every kind this
  // compositor makes, so each container is tried, and those without the object stay as they are. A
  // container left out here would keep a pointer to freed memory, and the next event would be sent
  // to it.
  void Forget(wl_resource* r) {
    if (auto s = surfaces.find(r); s != surfaces.end()) {
      // The window loses its surface but keeps its place; SurfaceOf then gives null for it, and
      // calls on that index send nothing.
      if (s->second.toplevel >= 0)
        toplevels[static_cast<std::size_t>(s->second.toplevel)].surface = nullptr;
      surfaces.erase(s);
    }
    xdg_surfaces.erase(r);
    viewports.erase(r);
    for (auto& t : toplevels)
      if (t.resource == r) {
        t.resource = nullptr;
        // The distance from the first element is the window's index, good for both vectors. The
        // state's entry is marked and kept, so a test can still read the last frame and the
        // serials.
        state.toplevels[static_cast<std::size_t>(&t - toplevels.data())].destroyed = true;
      }
    for (auto& list : outputs) std::erase(list, r);
    std::erase(pointers, r);
    std::erase(keyboards, r);
    std::erase(touches, r);
    for (auto& [_, s] : surfaces) std::erase(s.callbacks, r);
    if (pointer_focus == r) pointer_focus = nullptr;
    if (cursor_surface == r) cursor_surface = nullptr;
    if (keyboard_focus == r) keyboard_focus = nullptr;
  }

  // Creates an object under the id the client chose. This Impl becomes its user data, which Of
  // reads back, and Destroyed is called at its end, which keeps the containers right. Without
  // memory the client is told and null returned, so callers check before they use it.
  wl_resource* Make(wl_client* client, const wl_interface* interface, int version,
                    std::uint32_t id) {
    wl_resource* r = wl_resource_create(client, interface, version, id);
    if (r == nullptr) {
      wl_client_post_no_memory(client);
      return nullptr;
    }
    static const int kAny = 0;  // an implementation to point at; the dispatcher needs none
    wl_resource_set_dispatcher(r, Dispatch, &kAny, this, Destroyed);
    return r;
  }

  // Watches a buffer from its first attach to its end. One attached again is known already and not
  // counted twice: attaching A, B, A leaves buffers_attached at 2. A null attach is no buffer and
  // is passed over.
  void Track(wl_resource* buffer) {
    if (buffer == nullptr || buffers.contains(buffer)) return;
    ++state.buffers_attached;
    auto tracked = std::make_unique<TrackedBuffer>();
    tracked->impl = this;
    tracked->listener.notify = [](wl_listener* listener, void* data) {
      TrackedBuffer* t = wl_container_of(listener, t, listener);
      Impl* impl = t->impl;
      auto* r = static_cast<wl_resource*>(data);
      impl->held.erase(r);
      impl->state.held_buffers = static_cast<int>(impl->held.size());
      for (auto& [_, s] : impl->surfaces) {
        s.released.erase(r);
        if (s.buffer == r) s.buffer = nullptr;
        if (s.pending == r) s.pending = nullptr;
      }
      // Unlinked first, since erasing the entry frees the listener along with its struct. Nothing
      // may use t after that, which is why impl was read out above.
      wl_list_remove(&t->listener.link);
      impl->buffers.erase(r);
    };
    wl_resource_add_destroy_listener(buffer, &tracked->listener);
    // Moving the unique_ptr leaves the struct where it is, so the address just linked stays good.
    buffers[buffer] = std::move(tracked);
  }

  // --- Requests ---

  static int Dispatch(const void*, void* target, std::uint32_t opcode, const wl_message* message,
                      wl_argument* args) {
    // On the server's side libwayland passes the wl_resource itself as the target.
    auto* r = static_cast<wl_resource*>(target);
    Of(r)->Handle(r, opcode, message, args);
    return 0;
  }

  // Makes the objects a request asks for, then acts by the names of interface and request. A
  // request without a branch here still gets its objects, so the client can go on using them.
  void Handle(wl_resource* r, std::uint32_t, const wl_message* m, wl_argument* args) {
    wl_client* client = wl_resource_get_client(r);
    // The objects the request makes, of the parent's version.
    std::vector<wl_resource*> made;
    int arg = 0;
    for (const char* c = m->signature; *c != '\0'; ++c) {
      // A question mark allows the next argument to be null and digits give a version; neither has
      // a slot in args. For set_cursor, "u?oii" puts the serial at 0, the surface at 1 and the hot
      // spot at 2 and 3.
      if (*c == '?' || (*c >= '0' && *c <= '9')) continue;
      if (*c == 'n')
        made.push_back(Make(client, m->types[arg], wl_resource_get_version(r), args[arg].n));
      ++arg;
    }
    // Make has reported the lack of memory to the client; the branches below use made[0]
    // unchecked.
    for (wl_resource* child : made)
      if (child == nullptr) return;
    const std::string_view interface = wl_resource_get_class(r);
    const std::string_view request = m->name;
    // An object argument points at the wl_object that a wl_resource begins with, so the cast gives
    // the resource; a null argument stays null.
    auto object = [&](int i) { return reinterpret_cast<wl_resource*>(args[i].o); };

    if (interface == "wl_compositor" && request == "create_surface") {
      surfaces[made[0]] = {};
    } else if (interface == "wl_surface") {
      Surface& s = surfaces[r];
      if (request == "attach") {
        s.pending = object(0);
        s.attached = true;
        Track(s.pending);
      } else if (request == "set_buffer_scale") {
        s.pending_scale = args[0].i;
      } else if (request == "frame") {
        s.callbacks.push_back(made[0]);
      } else if (request == "commit") {
        Commit(r, s);
      }
    } else if (interface == "wp_viewporter" && request == "get_viewport") {
      // The new object's id is argument 0, so the surface is argument 1. The same holds for
      // get_xdg_surface and get_xdg_output.
      viewports[made[0]] = object(1);
    } else if (interface == "wp_viewport" && request == "set_destination") {
      // A viewport can outlive its surface. The check comes before the lookups by [], which would
      // make a new entry for a surface that is gone.
      if (auto v = viewports.find(r); v != viewports.end() && surfaces.contains(v->second)) {
        surfaces[v->second].pending_vw = args[0].i;
        surfaces[v->second].pending_vh = args[1].i;
      }
    } else if (interface == "xdg_wm_base" && request == "get_xdg_surface") {
      xdg_surfaces[made[0]] = object(1);
      if (surfaces.contains(object(1))) surfaces[object(1)].xdg = made[0];
    } else if (interface == "xdg_surface" && request == "get_toplevel") {
      wl_resource* surface = xdg_surfaces[r];
      // Both vectors grow in the same step, which keeps one index good for the two.
      toplevels.push_back({.resource = made[0], .surface = surface});
      state.toplevels.emplace_back();
      if (surfaces.contains(surface))
        surfaces[surface].toplevel = static_cast<int>(toplevels.size()) - 1;
    } else if (interface == "xdg_surface" && request == "ack_configure") {
      // All of a window's serials go into acks, and the last is kept for its commits: after
      // acknowledging 5 and then 7, the next commit is recorded with 7.
      if (auto s = surfaces.find(xdg_surfaces[r]); s != surfaces.end() && s->second.toplevel >= 0) {
        const auto i = static_cast<std::size_t>(s->second.toplevel);
        toplevels[i].acked = args[0].u;
        state.toplevels[i].acks.push_back(args[0].u);
      }
    } else if (interface == "xdg_toplevel") {
      TestToplevel* t = nullptr;
      for (std::size_t i = 0; i < toplevels.size(); ++i)
        if (toplevels[i].resource == r) t = &state.toplevels[i];
      if (t != nullptr && request == "set_title") t->title = args[0].s;
      if (t != nullptr && request == "set_app_id") t->app_id = args[0].s;
      if (t != nullptr && request == "set_parent") t->has_parent = args[0].o != nullptr;
    } else if (interface == "wl_seat" && request == "get_pointer") {
      pointers.push_back(made[0]);
    } else if (interface == "wl_pointer" && request == "set_cursor") {
      cursor_surface = object(1);
      cursor_hot_x = args[2].i;
      cursor_hot_y = args[3].i;
      ShowCursor();
    } else if (interface == "wl_seat" && request == "get_touch") {
      touches.push_back(made[0]);
    } else if (interface == "wl_seat" && request == "get_keyboard") {
      keyboards.push_back(made[0]);
      // The client gets the keymap as soon as it has a keyboard, before any key can be sent on it.
      SendKeymap(made[0]);
    } else if (interface == "zxdg_output_manager_v1" && request == "get_xdg_output") {
      SendXdgOutput(made[0], object(1));
    }
    // The last step, as the branches above still use r. Destroying it runs Forget, which may erase
    // the very Surface that s referred to.
    if (request == "destroy" || request == "release") wl_resource_destroy(r);
  }

  // Makes the pending values current, then takes one of three ways: a surface that is no window
  // gives its buffer back, a window's first commit is answered by a configure, and a later one
  // with a buffer has its picture copied.
  void Commit(wl_resource* surface, Surface& s) {
    // The pending values are not reset, so a scale or destination set once holds for later commits
    // too.
    s.scale = s.pending_scale;
    s.viewport_width = s.pending_vw;
    s.viewport_height = s.pending_vh;
    for (wl_resource* callback : s.callbacks) {
      wl_callback_send_done(callback, NowMs());
      wl_resource_destroy(callback);
    }
    s.callbacks.clear();
    if (s.toplevel < 0) {
      // Not a window of its own (the pointer's picture, say): its buffer goes back at once.
      if (s.attached && s.pending != nullptr) {
        // Gives null for a buffer that is not in shared memory; the size noted before then stays.
        if (wl_shm_buffer* shm = wl_shm_buffer_get(s.pending)) {
          // Kept as numbers because the buffer is about to go back to the client, while set_cursor
          // may ask for the size later.
          s.shown_width = wl_shm_buffer_get_width(shm);
          s.shown_height = wl_shm_buffer_get_height(shm);
        }
        wl_buffer_send_release(s.pending);
      }
      // The client may change the picture on the pointer's surface without another set_cursor.
      if (surface == cursor_surface) ShowCursor();
      s.attached = false;
      return;
    }
    const auto index = static_cast<std::size_t>(s.toplevel);
    Toplevel& t = toplevels[index];
    if (!t.configured) {
      // The first commit, without a buffer: answered by the first configure.
      t.configured = true;
      const bool main = index == 0;
      // The first window gets the size from the options. The others get 0 by 0, which leaves the
      // size to the client.
      SendConfigure(index, main ? options.width : 0, main ? options.height : 0);
      return;
    }
    TestToplevel& shown = state.toplevels[index];
    TestFrame& frame = shown.frame;
    // A client may commit just to put an acknowledgement into effect, its picture unchanged. That
    // is recorded with the size of the frame shown; before the first buffer there is nothing to
    // record.
    if (!s.attached) {
      // The buffer shown answers what was acknowledged since.
      if (s.buffer != nullptr)
        shown.commits.push_back(
            {t.acked, wl_resource_get_id(s.buffer), frame.width, frame.height, false});
      return;
    }
    s.attached = false;
    // The buffer shown, attached again while another of the window's was let go of: drawn
    // on while held, with a free one at hand.
    const bool again = s.buffer != nullptr && s.buffer == s.pending && !s.released.empty();
    // The buffer replaced goes back to the client, or is held with its surface noted so that
    // ReleaseHeld can find it. The same buffer attached again stays in use.
    if (s.buffer != nullptr && s.buffer != s.pending) {
      if (hold) {
        held[s.buffer] = surface;
        state.held_buffers = static_cast<int>(held.size());
      } else {
        Release(s.buffer, s);
      }
    }
    // In use again, so no longer one let go of. With nothing held, A then B leaves A in released;
    // A once more puts B in and takes A out; A a second time running finds B there and is recorded
    // as drawn on again.
    s.released.erase(s.pending);
    s.buffer = s.pending;
    // A null buffer takes the window off the screen. No commit is recorded, and the frame keeps
    // the last picture.
    if (s.buffer == nullptr) return;
    if (wl_shm_buffer* shm = wl_shm_buffer_get(s.buffer)) {
      frame.width = wl_shm_buffer_get_width(shm);
      frame.height = wl_shm_buffer_get_height(shm);
      const int stride = wl_shm_buffer_get_stride(shm);
      frame.pixels.assign(static_cast<std::size_t>(frame.width) * frame.height, 0);
      // Until the matching end, libwayland catches the fault of reading a pool the client has
      // shrunk and turns it into an error for that client; unguarded, it would end the test's
      // process.
      wl_shm_buffer_begin_access(shm);
      const auto* data = static_cast<const std::uint8_t*>(wl_shm_buffer_get_data(shm));
      for (int y = 0; y < frame.height; ++y) {
        // The stride is in bytes and may be more than width * 4, so each row is found by it.
        const auto* row = data + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < frame.width; ++x) {
          std::uint32_t p;
          // Four bytes a pixel, as in both formats that wl_shm offers here by default. memcpy asks
          // for no alignment of the client's data.
          std::memcpy(&p, row + x * 4, 4);
          // The top byte is alpha or unused: 0xFF00FF00 is kept as 0x00FF00.
          frame.pixels[static_cast<std::size_t>(y) * frame.width + x] = p & 0xFFFFFF;
        }
      }
      wl_shm_buffer_end_access(shm);
    }
    frame.buffer_scale = s.scale;
    frame.viewport_width = s.viewport_width;
    frame.viewport_height = s.viewport_height;
    shown.commits.push_back(
        {t.acked, wl_resource_get_id(s.buffer), frame.width, frame.height, again});
    // On the first output, as a compositor says once the window shows there.
    if (!s.entered && !outputs.empty()) {
      s.entered = true;
      // An event can name only objects of the client it goes to, so the output is sought among
      // those this client has bound.
      for (wl_resource* o : outputs[0])
        if (wl_resource_get_client(o) == wl_resource_get_client(surface))
          wl_surface_send_enter(surface, o);
    }
  }

  // Puts the pointer's picture into the state. It runs at set_cursor and at a commit of that
  // surface, as either may come last; before the first buffer the size is 0 by 0. With a null or
  // destroyed surface the state keeps the last picture.
  void ShowCursor() {
    const auto s = surfaces.find(cursor_surface);
    if (s == surfaces.end()) return;
    state.cursor = {s->second.shown_width, s->second.shown_height, s->second.scale, cursor_hot_x,
                    cursor_hot_y};
  }

  // --- Events ---

  void Release(wl_resource* buffer, Surface& shown_on) {
    wl_buffer_send_release(buffer);
    // Noted for Commit, which can then tell that the client had another buffer free.
    shown_on.released.insert(buffer);
  }

  // Sends a window its size and states, then the surface's configure, whose serial ends the group
  // and is what the client acknowledges. The serial is recorded and returned; 0 means that the
  // window or its surface is gone and nothing was sent.
  std::uint32_t SendConfigure(std::size_t index, int width, int height) {
    Toplevel& t = toplevels[index];
    if (t.resource == nullptr || t.surface == nullptr || !surfaces.contains(t.surface)) return 0;
    wl_array states;
    wl_array_init(&states);
    // Without memory wl_array_add gives null, and the state is left out.
    if (auto* at = static_cast<std::uint32_t*>(wl_array_add(&states, sizeof(std::uint32_t))))
      *at = XDG_TOPLEVEL_STATE_ACTIVATED;
    // The first window is called maximised when it is given a width. At width 0 it is not, which
    // leaves it free to choose.
    if (index == 0 && width > 0)
      if (auto* at = static_cast<std::uint32_t*>(wl_array_add(&states, sizeof(std::uint32_t))))
        *at = XDG_TOPLEVEL_STATE_MAXIMIZED;
    xdg_toplevel_send_configure(t.resource, width, height, &states);
    wl_array_release(&states);
    const std::uint32_t serial = wl_display_next_serial(display);
    xdg_surface_send_configure(surfaces[t.surface].xdg, serial);
    state.toplevels[index].configures.push_back(serial);
    return serial;
  }

  void SendKeymap(wl_resource* keyboard) {
    const int fd = memfd_create("test-keymap", MFD_CLOEXEC);
    if (fd < 0) return;
    // The text with its NUL, as compositors send it; where a size is claimed, the text alone.
    const std::string& text = options.keymap ? *options.keymap : keymap;
    // A text of 3 characters is written as 4 bytes and announced as 4. With keymap_size 1000 the 3
    // alone are written and 1000 is announced.
    const std::size_t bytes = text.size() + (options.keymap_size > 0 ? 0 : 1);
    const std::uint32_t size =
        options.keymap_size > 0 ? options.keymap_size : static_cast<std::uint32_t>(bytes);
    if (write(fd, text.c_str(), bytes) == static_cast<ssize_t>(bytes))
      wl_keyboard_send_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, size);
    // libwayland duplicates the descriptor when it queues the event, so this one is no longer
    // needed.
    close(fd);
    // A keyboard of an older version does not know this event.
    if (wl_resource_get_version(keyboard) >= WL_KEYBOARD_REPEAT_INFO_SINCE_VERSION)
      wl_keyboard_send_repeat_info(keyboard, options.repeat_rate, options.repeat_delay);
  }

  void SendXdgOutput(wl_resource* xdg, wl_resource* output) {
    for (std::size_t i = 0; i < outputs.size(); ++i) {
      // The output is found by which list holds the object, and the list's index is also that of
      // its options.
      if (std::find(outputs[i].begin(), outputs[i].end(), output) == outputs[i].end()) continue;
      const TestOutput& o = options.outputs[i];
      // At least 1, so the division below cannot be by 0. A width of 3840 at scale 2 gives 1920,
      // unless the options name a logical width.
      const int scale = std::max(o.scale, 1);
      zxdg_output_v1_send_logical_position(xdg, 0, 0);
      zxdg_output_v1_send_logical_size(xdg, o.logical_width > 0 ? o.logical_width : o.width / scale,
                                       o.logical_height > 0 ? o.logical_height : o.height / scale);
      zxdg_output_v1_send_done(xdg);
    }
  }

  // Null for an index out of range and for a window whose surface is gone, so callers make one
  // check for both.
  wl_resource* SurfaceOf(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= toplevels.size()) return nullptr;
    return toplevels[static_cast<std::size_t>(index)].surface;
  }
  // Ends a group of pointer events, which a client may save up until this comes. Pointers too old
  // to have the event are passed over.
  void PointerFrame() {
    for (wl_resource* p : pointers)
      if (wl_resource_get_version(p) >= WL_POINTER_FRAME_SINCE_VERSION) wl_pointer_send_frame(p);
  }

  // --- Globals ---

  void Globals() {
    auto plain = [this](const wl_interface* interface, int version) {
      // On the heap, as libwayland keeps the pointer for later binds while this vector grows.
      bindings.push_back(std::make_unique<Binding>(Binding{this, interface, 0}));
      wl_global_create(display, interface, version, bindings.back().get(),
                       [](wl_client* client, void* data, std::uint32_t v, std::uint32_t id) {
                         auto* b = static_cast<Binding*>(data);
                         b->impl->Make(client, b->interface, static_cast<int>(v), id);
                       });
    };
    plain(&wl_compositor_interface, static_cast<int>(options.compositor_version));
    plain(&xdg_wm_base_interface, 1);
    if (options.viewporter) plain(&wp_viewporter_interface, 1);
    if (options.xdg_output) plain(&zxdg_output_manager_v1_interface, 2);
    wl_display_init_shm(display);
    // At version 0 there is no seat, and so no pointer, keyboard or touch.
    if (options.seat_version > 0)
      wl_global_create(display, &wl_seat_interface, static_cast<int>(options.seat_version), this,
                       [](wl_client* client, void* data, std::uint32_t v, std::uint32_t id) {
                         Impl* impl = static_cast<Impl*>(data);
                         wl_resource* seat =
                             impl->Make(client, &wl_seat_interface, static_cast<int>(v), id);
                         if (seat == nullptr) return;
                         // Sent at once, as a client waits for these before it asks for a pointer,
                         // keyboard or touch.
                         wl_seat_send_capabilities(
                             seat, WL_SEAT_CAPABILITY_POINTER | WL_SEAT_CAPABILITY_KEYBOARD |
                                       (impl->options.touch ? WL_SEAT_CAPABILITY_TOUCH : 0));
                         if (v >= WL_SEAT_NAME_SINCE_VERSION) wl_seat_send_name(seat, "seat0");
                       });
    // One list for each output, made before a client can bind: the callback below indexes it
    // unchecked.
    outputs.resize(options.outputs.size());
    for (std::size_t i = 0; i < options.outputs.size(); ++i) {
      bindings.push_back(std::make_unique<Binding>(Binding{this, &wl_output_interface, i}));
      Binding* binding = bindings.back().get();
      wl_global_create(
          display, &wl_output_interface, static_cast<int>(options.output_version), binding,
          [](wl_client* client, void* data, std::uint32_t v, std::uint32_t id) {
            auto* b = static_cast<Binding*>(data);
            wl_resource* r = b->impl->Make(client, &wl_output_interface, static_cast<int>(v), id);
            if (r == nullptr) return;
            b->impl->outputs[b->output].push_back(r);
            const TestOutput& o = b->impl->options.outputs[b->output];
            // The physical size is in millimetres, taken as a quarter of the pixels: 1920 becomes
            // 480.
            wl_output_send_geometry(r, 0, 0, o.width / 4, o.height / 4, WL_OUTPUT_SUBPIXEL_UNKNOWN,
                                    "spots", "test", WL_OUTPUT_TRANSFORM_NORMAL);
            wl_output_send_mode(r, WL_OUTPUT_MODE_CURRENT | WL_OUTPUT_MODE_PREFERRED, o.width,
                                o.height, 60000);
            if (v >= WL_OUTPUT_SCALE_SINCE_VERSION) wl_output_send_scale(r, o.scale);
            // Ends the output's description; up to here a client may hold the values back.
            if (v >= WL_OUTPUT_DONE_SINCE_VERSION) wl_output_send_done(r);
          });
    }
  }
  // What each global's bind is given.
  struct Binding {
    Impl* impl;
    const wl_interface* interface;
    std::size_t output;  // for an output's
  };
  std::vector<std::unique_ptr<Binding>> bindings;

  // --- The thread ---

  bool Start() {
    const std::string path = folder.Path() + "/" + socket_name;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path's NUL must fit as well, so a length equal to the array's is too long.
    if (path.size() >= sizeof(address.sun_path)) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // Listening before any client starts: one that connects early waits in the queue until the
    // thread serves it.
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, 4) != 0) {
      close(fd);
      return false;
    }
    display = wl_display_create();
    if (display == nullptr || wl_display_add_socket_fd(display, fd) != 0) {
      close(fd);
      return false;
    }
    loop = wl_display_get_event_loop(display);
    // wl_shm is libwayland's own: its requests are counted as they pass.
    logger = wl_display_add_protocol_logger(
        display,
        [](void* data, wl_protocol_logger_type type, const wl_protocol_logger_message* m) {
          // The logger sees events too, and they are not counted. Requests pass while the thread
          // dispatches with the mutex held, so the counters need no lock of their own.
          if (type != WL_PROTOCOL_LOGGER_REQUEST) return;
          const std::string_view of = wl_resource_get_class(m->resource), is = m->message->name;
          TestCompositorState& state = static_cast<Impl*>(data)->state;
          if (of == "wl_shm" && is == "create_pool") ++state.pools_made;
          if (of == "wl_shm_pool" && is == "create_buffer") ++state.buffers_made;
          if (of == "wl_shm_pool" && is == "resize") ++state.pools_resized;
        },
        this);
    std::tie(keymap, num_lock) = UsKeymap();
    Globals();
    // The last step: everything above is set up without the mutex, which is right only while no
    // other thread runs.
    thread = std::thread([this] { Run(); });
    return true;
  }

  void Run() {
    pollfd wake{wl_event_loop_get_fd(loop), POLLIN, 0};
    for (;;) {
      // Waits without the mutex, so the test's calls can get in. The 10 ms bound how long a stop
      // goes unseen when no client speaks.
      poll(&wake, 1, 10);
      std::lock_guard lock(mutex);
      if (stop) return;
      // Takes what is there and does not wait, since waiting here would keep the test's calls out.
      wl_event_loop_dispatch(loop, 0);
      wl_display_flush_clients(display);
      changed.notify_all();
    }
  }

  // Until the clients have read all but a little of what was sent them, or 5 s: a client
  // that reads slowly is not sent more than its socket holds.
  void Flushed() {
    ::WaitUntil(
        [this] {
          std::lock_guard lock(mutex);
          bool read = true;
          wl_client* client = nullptr;
          wl_client_for_each(client, wl_display_get_client_list(display)) {
            // SIOCOUTQ counts bytes in the socket and not those still queued in libwayland, so the
            // queue is moved there first.
            wl_client_flush(client);
            int unread = 0;
            if (ioctl(wl_client_get_fd(client), SIOCOUTQ, &unread) == 0 && unread > 16384)
              read = false;
          }
          return read;
        },
        5000, 1000);
  }

  // Runs `f` on the compositor's state, then sends what it queued.
  template <class F>
  auto Do(F f) {
    // The mutex is not recursive: f must not call Do, nor a method that does. Flushing at the end
    // means the events are on their way when the caller goes on.
    std::lock_guard lock(mutex);
    if constexpr (std::is_void_v<decltype(f())>) {
      f();
      wl_display_flush_clients(display);
    } else {
      auto result = f();
      wl_display_flush_clients(display);
      return result;
    }
  }
};

TestCompositor::TestCompositor(TestCompositorOptions options) : impl_(std::make_unique<Impl>()) {
  impl_->options = std::move(options);
  if (!impl_->Start()) {
    // Start may fail with the display made but its socket not added. No thread runs then, so it is
    // destroyed here, and the null tells Ok and the destructor that nothing started.
    if (impl_->display != nullptr) wl_display_destroy(impl_->display);
    impl_->display = nullptr;
  }
}

TestCompositor::~TestCompositor() {
  if (impl_->display == nullptr) return;
  {
    std::lock_guard lock(impl_->mutex);
    impl_->stop = true;
  }
  // Outside the lock, as the thread needs the mutex to see stop.
  impl_->thread.join();
  // Destroying the clients' objects runs Forget and the buffers' listeners, which use the maps in
  // impl_, so it comes while those live. The thread has ended, and no lock is needed.
  wl_display_destroy_clients(impl_->display);
  if (impl_->logger != nullptr) wl_protocol_logger_destroy(impl_->logger);
  wl_display_destroy(impl_->display);
}

bool TestCompositor::Ok() const {
  return impl_->display != nullptr;
}

std::vector<std::string> TestCompositor::Env() const {
  return {"DISPLAY", "WAYLAND_DISPLAY=" + impl_->socket_name,
          "XDG_RUNTIME_DIR=" + impl_->folder.Path()};
}

// Asks `holds` at once and again after each round of the thread, and gives its last answer at the
// timeout. It runs with the mutex held, so it must look at its argument and not call back into the
// compositor.
bool TestCompositor::WaitUntil(const std::function<bool(const TestCompositorState&)>& holds,
                               int timeout_ms) {
  std::unique_lock lock(impl_->mutex);
  return impl_->changed.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                                 [&] { return holds(impl_->state); });
}

// A copy made under the lock, pixels included, so it does not change while the test reads it.
TestCompositorState TestCompositor::State() {
  return impl_->Do([&] { return impl_->state; });
}

std::vector<std::string> TestCompositor::EnvWithSocket() {
  // A connection made beforehand, without the socket's name: fds[0] is the compositor's end and
  // fds[1] the client's. Both close on exec at first, and the flag is then taken off the client's.
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return {};
  impl_->Do([&] { wl_client_create(impl_->display, fds[0]); });
  // The client's end is inherited by the program the test starts next.
  fcntl(fds[1], F_SETFD, 0);
  return {"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR",
          "WAYLAND_SOCKET=" + std::to_string(fds[1])};
}

// Gives the serial to look for among the acknowledgements, or 0 when no such window could be sent
// one.
std::uint32_t TestCompositor::Configure(int index, int width, int height) {
  return impl_->Do([&]() -> std::uint32_t {
    if (index < 0 || static_cast<std::size_t>(index) >= impl_->toplevels.size()) return 0;
    return impl_->SendConfigure(static_cast<std::size_t>(index), width, height);
  });
}

std::uint32_t TestCompositor::ConfigureStorm(int index, int count, int width1, int height1,
                                             int width2, int height2) {
  std::uint32_t last = 0;
  // A few at a time, each lot sent before the next: the socket holds only so much.
  for (int i = 0; i < count; i += 50) {
    // The sizes alternate by j across all lots. A count of 120 goes as 0 to 49, 50 to 99 and 100
    // to 119, and the serial returned is that of 119, an odd one with the second size.
    last = impl_->Do([&]() -> std::uint32_t {
      std::uint32_t serial = 0;
      if (index < 0 || static_cast<std::size_t>(index) >= impl_->toplevels.size()) return 0;
      for (int j = i; j < std::min(count, i + 50); ++j)
        serial = impl_->SendConfigure(static_cast<std::size_t>(index), j % 2 == 0 ? width1 : width2,
                                      j % 2 == 0 ? height1 : height2);
      return serial;
    });
    // After Do has let go of the mutex, since Flushed takes it itself.
    impl_->Flushed();
  }
  return last;
}

// Sends events without the version checks made elsewhere here. Windows are offered at version 1,
// while configure_bounds came with version 4 and wm_capabilities with 5.
void TestCompositor::SendOutOfVersionEvents() {
  impl_->Do([&] {
    for (const auto& t : impl_->toplevels) {
      if (t.resource == nullptr) continue;
      xdg_toplevel_send_configure_bounds(t.resource, 800, 600);
      wl_array none;
      wl_array_init(&none);
      xdg_toplevel_send_wm_capabilities(t.resource, &none);
      wl_array_release(&none);
    }
    for (const auto& list : impl_->outputs)
      for (wl_resource* o : list) {
        wl_output_send_name(o, "TEST-1");
        wl_output_send_description(o, "a test's output");
      }
    for (wl_resource* p : impl_->pointers) {
      wl_pointer_send_axis_value120(p, WL_POINTER_AXIS_VERTICAL_SCROLL, 120);
#ifdef WL_POINTER_AXIS_RELATIVE_DIRECTION_SINCE_VERSION
      // Built only where the installed Wayland headers have the event.
      wl_pointer_send_axis_relative_direction(p, WL_POINTER_AXIS_VERTICAL_SCROLL,
                                              WL_POINTER_AXIS_RELATIVE_DIRECTION_IDENTICAL);
#endif
    }
#ifdef WL_SURFACE_PREFERRED_BUFFER_SCALE_SINCE_VERSION
    for (const auto& t : impl_->toplevels)
      if (t.surface != nullptr) {
        wl_surface_send_preferred_buffer_scale(t.surface, 2);
        wl_surface_send_preferred_buffer_transform(t.surface, WL_OUTPUT_TRANSFORM_NORMAL);
      }
#endif
  });
}

void TestCompositor::SendUnknownEvent() {
  impl_->Do([&] {
    for (const auto& t : impl_->toplevels) {
      if (t.resource == nullptr) continue;
      wl_client* client = wl_resource_get_client(t.resource);
      // What libwayland has queued goes first, as the write below passes its queue by.
      wl_client_flush(client);
      // wl_display, object 1, has two events; this is the eighth.
      const std::uint32_t message[2] = {1, (8u << 16) | 7u};
      // A header alone: the object's id, then the length of 8 bytes in the upper half and the
      // opcode 7 in the lower, 0x80007.
      [[maybe_unused]] const ssize_t n = write(wl_client_get_fd(client), message, sizeof message);
      // Once is enough: the first window still there stands for its client.
      return;
    }
  });
}

// A protocol error ends the client's connection. The message goes through "%s", so a percent sign
// in it is plain text.
void TestCompositor::PostError(int index, std::uint32_t code, const std::string& message) {
  impl_->Do([&] {
    if (wl_resource* surface = impl_->SurfaceOf(index))
      wl_resource_post_error(surface, code, "%s", message.c_str());
  });
}

void TestCompositor::PointerEnter(int index, double x, double y) {
  impl_->Do([&] {
    wl_resource* surface = impl_->SurfaceOf(index);
    if (surface == nullptr) return;
    for (wl_resource* p : impl_->pointers) {
      // A pointer is on one surface at a time, so it leaves the old one before it enters the new.
      if (impl_->pointer_focus != nullptr)
        wl_pointer_send_leave(p, wl_display_next_serial(impl_->display), impl_->pointer_focus);
      wl_pointer_send_enter(p, wl_display_next_serial(impl_->display), surface,
                            wl_fixed_from_double(x), wl_fixed_from_double(y));
    }
    // Set after the loop, so that each pointer is sent the leave for the same old surface.
    impl_->pointer_focus = surface;
    impl_->PointerFrame();
  });
}

void TestCompositor::PointerLeave(int index) {
  impl_->Do([&] {
    wl_resource* surface = impl_->SurfaceOf(index);
    if (surface == nullptr) return;
    for (wl_resource* p : impl_->pointers)
      wl_pointer_send_leave(p, wl_display_next_serial(impl_->display), surface);
    impl_->PointerFrame();
  });
}

// The place is relative to the surface last entered and goes in steps of 1/256: 10.5 is sent as
// 2688.
void TestCompositor::PointerMotion(double x, double y) {
  impl_->Do([&] {
    for (wl_resource* p : impl_->pointers)
      wl_pointer_send_motion(p, NowMs(), wl_fixed_from_double(x), wl_fixed_from_double(y));
    impl_->PointerFrame();
  });
}

// The button is a Linux input code, such as 0x110 for the left one.
void TestCompositor::Button(std::uint32_t button, bool pressed) {
  impl_->Do([&] {
    for (wl_resource* p : impl_->pointers)
      wl_pointer_send_button(
          p, wl_display_next_serial(impl_->display), NowMs(), button,
          pressed ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
    impl_->PointerFrame();
  });
}

void TestCompositor::Click(int index, double x, double y, std::uint32_t button) {
  // With the pointer on the window already, a motion is enough; entering again would first send a
  // leave. Each step locks on its own, so the client's requests may be served in between.
  const bool there = impl_->Do([&] { return impl_->pointer_focus == impl_->SurfaceOf(index); });
  if (there)
    PointerMotion(x, y);
  else
    PointerEnter(index, x, y);
  Button(button, true);
  Button(button, false);
}

namespace {

// Sends an enter or a leave with the output objects of the surface's own client, which may have
// bound the output more than once.
template <class Send>
void ToOutput(wl_resource* surface, const std::vector<wl_resource*>& output, Send send) {
  if (surface == nullptr) return;
  for (wl_resource* o : output)
    if (wl_resource_get_client(o) == wl_resource_get_client(surface)) send(surface, o);
}

}  // namespace

// Does not look at or set the flag for the enter that Commit sends by itself, so a test may repeat
// it. An output out of range is ignored.
void TestCompositor::EnterOutput(int index, int output) {
  impl_->Do([&] {
    if (output >= 0 && static_cast<std::size_t>(output) < impl_->outputs.size())
      ToOutput(impl_->SurfaceOf(index), impl_->outputs[static_cast<std::size_t>(output)],
               wl_surface_send_enter);
  });
}

void TestCompositor::LeaveOutput(int index, int output) {
  impl_->Do([&] {
    if (output >= 0 && static_cast<std::size_t>(output) < impl_->outputs.size())
      ToOutput(impl_->SurfaceOf(index), impl_->outputs[static_cast<std::size_t>(output)],
               wl_surface_send_leave);
  });
}

// The time is the test's own and not the clock's, so the pace of a gesture can be set exactly. The
// surface is named here alone; motion and up go by the id.
void TestCompositor::TouchDown(int index, std::int32_t id, double x, double y,
                               std::uint32_t time_ms) {
  impl_->Do([&] {
    wl_resource* surface = impl_->SurfaceOf(index);
    if (surface == nullptr) return;
    for (wl_resource* t : impl_->touches) {
      wl_touch_send_down(t, wl_display_next_serial(impl_->display), time_ms, surface, id,
                         wl_fixed_from_double(x), wl_fixed_from_double(y));
      // A frame after each event, so the client handles each by itself.
      wl_touch_send_frame(t);
    }
  });
}

void TestCompositor::TouchMotion(std::int32_t id, double x, double y, std::uint32_t time_ms) {
  impl_->Do([&] {
    for (wl_resource* t : impl_->touches) {
      wl_touch_send_motion(t, time_ms, id, wl_fixed_from_double(x), wl_fixed_from_double(y));
      wl_touch_send_frame(t);
    }
  });
}

void TestCompositor::TouchUp(std::int32_t id, std::uint32_t time_ms) {
  impl_->Do([&] {
    for (wl_resource* t : impl_->touches) {
      wl_touch_send_up(t, wl_display_next_serial(impl_->display), time_ms, id);
      wl_touch_send_frame(t);
    }
  });
}

// Ends all touches at once, so it carries no id, and the protocol asks for no frame after it.
void TestCompositor::TouchCancel() {
  impl_->Do([&] {
    for (wl_resource* t : impl_->touches) wl_touch_send_cancel(t);
  });
}

void TestCompositor::KeyboardEnter(int index) {
  impl_->Do([&] {
    wl_resource* surface = impl_->SurfaceOf(index);
    if (surface == nullptr) return;
    for (wl_resource* k : impl_->keyboards) {
      if (impl_->keyboard_focus != nullptr)
        wl_keyboard_send_leave(k, wl_display_next_serial(impl_->display), impl_->keyboard_focus);
      wl_array keys;
      // Empty: no key is held down as the window gets the keyboard.
      wl_array_init(&keys);
      wl_keyboard_send_enter(k, wl_display_next_serial(impl_->display), surface, &keys);
      wl_array_release(&keys);
      // The third mask is for locked modifiers, so the client sees Num Lock on and nothing pressed
      // or latched.
      wl_keyboard_send_modifiers(k, wl_display_next_serial(impl_->display), 0, 0, impl_->num_lock,
                                 0);
    }
    impl_->keyboard_focus = surface;
  });
}

// The code is the kernel's; the client adds 8 to find it in the keymap, so 30 is looked up as 38.
void TestCompositor::Key(std::uint32_t code, bool pressed) {
  impl_->Do([&] {
    for (wl_resource* k : impl_->keyboards)
      wl_keyboard_send_key(
          k, wl_display_next_serial(impl_->display), NowMs(), code,
          pressed ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
  });
}

void TestCompositor::Keymap(std::optional<std::string> text, std::uint32_t size) {
  impl_->Do([&] {
    // Kept in the options, so keyboards made later get the same keymap. Without a text the us
    // layout is sent.
    impl_->options.keymap = std::move(text);
    impl_->options.keymap_size = size;
    for (wl_resource* k : impl_->keyboards) impl_->SendKeymap(k);
  });
}

// Turning it off affects later commits; buffers held already wait for ReleaseHeld.
void TestCompositor::HoldBuffers(bool hold) {
  impl_->Do([&] { impl_->hold = hold; });
}

void TestCompositor::ReleaseHeld() {
  impl_->Do([&] {
    // The surface may be gone while its buffer lives, and the buffer is then released with no
    // surface to note it on. Destroyed buffers are not met here, as their listener took them out
    // of held.
    for (const auto& [buffer, surface] : impl_->held)
      if (auto s = impl_->surfaces.find(surface); s != impl_->surfaces.end())
        impl_->Release(buffer, s->second);
      else
        wl_buffer_send_release(buffer);
    impl_->held.clear();
    impl_->state.held_buffers = 0;
  });
}
