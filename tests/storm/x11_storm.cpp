// SPDX-License-Identifier: MIT
#include "x11_storm.h"

#include <X11/Xlib.h>

#include <deque>
#include <iterator>

#include "platform/loop.h"
#include "platform/x11/x11_events.h"
#include "storm/event_storm.h"
#include "ui/sysutils.h"

namespace {

// Runs the real window loop over a platform that makes up X events from a stream of numbers. Each
// is translated with a small keyboard and a running input state, queued, and handed by the loop to
// a client that passes it to the storm, which delivers it to the form and checks the state. Time
// is counted rather than waited for, so the same numbers give the same run.
constexpr Window kWindow = 7;
constexpr Atom kProtocols = 10, kDelete = 11;
// The last size is 40,960,000 pixels, above the 20 million that AttachPicture allows, so the storm
// also takes the path where no picture can be had.
constexpr int kSizes[][2] = {{0, 0}, {1, 1}, {640, 480}, {48, 18}, {300, 7}, {1024, 40000}};

// A platform whose events are made of the storm's numbers, translated as X11's are.
class StormPlatform : public TPlatform {
 public:
  StormPlatform(const std::function<std::uint32_t()>& next, const std::function<bool()>& more,
                long events)
      : next_(next), more_(more), left_(events) {
    for (int i = 0; i < 10; ++i) {
      // The first nine are "AE01" to "AE09"; for i = 9 the remainder is 0, which makes "AE10".
      const std::string name = "AE" + std::string(i < 9 ? "0" : "1") + char('0' + (i + 1) % 10);
      for (std::size_t k = 0; k < 4; ++k) keyboard_.names[10 + i][k] = name[k];
    }
    // The fourth character copied is the literal's own terminator.
    for (std::size_t k = 0; k < 4; ++k) keyboard_.names[87][k] = "KP1"[k];
    for (std::size_t k = 0; k < 4; ++k) keyboard_.names[70][k] = "FK04"[k];
    state_.window = kWindow;
    state_.wm_protocols = kProtocols;
    state_.wm_delete_window = kDelete;
  }

  TPixelSize Open(TForm& form) override {
    form_ = &form;
    state_.width = form.ClientWidth();
    state_.height = form.ClientHeight();
    return {state_.width, state_.height};
  }
  void AttachPicture(TPixelSize size) override {
    // A size beyond memory has no picture, as a real window system's.
    if (static_cast<long long>(size.Width) * size.Height > 20'000'000) {
      // The old picture is emptied before the throw, so none of the former size stays behind.
      form_->Image().Resize(0, 0);
      throw Exception("no picture of that size");
    }
    form_->Image().Resize(size.Width, size.Height);
  }
  TPoint Origin() override { return {}; }
  // One X event may give several of the layer's events or none, so this makes more until something
  // is queued. The limit counts X events made, not events delivered.
  bool Next(TWindowEvent& event) override {
    while (pending_.empty()) {
      if (left_-- <= 0 || !more_()) return false;
      const XEvent e = Make();
      for (const TWindowEvent& w : TranslateX11Event(e, keyboard_, state_)) pending_.push_back(w);
    }
    event = pending_.front();
    pending_.pop_front();
    now_ += next_() % 3;
    return true;
  }
  // A negative time means waiting without end, which nothing could break here. A timed wait moves
  // the clock on at once.
  bool Wait(int ms) override {
    if (ms < 0) return false;  // nothing more comes: the storm is over
    now_ += static_cast<std::uint64_t>(ms);
    return false;
  }
  void Show(const TChanges&) override {}
  std::uint64_t NowMs() override { return now_; }

 private:
  std::uint32_t Under(std::uint32_t n) { return next_() % n; }

  XEvent Make() {
    XEvent e{};
    // This field lies over the window of each kind made below; one event in sixteen is for another
    // window.
    e.xany.window = Under(16) == 0 ? kWindow + 1 : kWindow;
    e.xany.send_event = Under(8) == 0;
    switch (Under(8)) {
      case 0:
      case 1:
        e.type = KeyPress;
        // Half the keys are the digits 1 to 3, keycodes 10 to 12; the rest may be any keycode.
        e.xkey.keycode = Under(2) ? 10 + Under(3) : Under(256);
        // Alt+F4 would end the storm: rarely.
        if (e.xkey.keycode == 70 && Under(4096) != 0) e.xkey.keycode = 71;
        e.xkey.state = next_() & 0xFF;
        break;
      case 2:
      case 3:
      case 4:
        e.type = Under(2) ? ButtonPress : ButtonRelease;
        e.xbutton.button = Under(6);
        e.xbutton.x = static_cast<int>(next_() % 1400) - 200;
        e.xbutton.y = static_cast<int>(next_() % 1000) - 200;
        // Steps of 0 to 699 ms fall on both sides of the 500 ms limit for a double click.
        e.xbutton.time = time_ += Under(700);
        e.xbutton.state = next_() & 0xFF;
        break;
      case 5: {
        e.type = ConfigureNotify;
        const auto& size = kSizes[Under(std::size(kSizes))];
        e.xconfigure.width = size[0];
        e.xconfigure.height = size[1];
        e.xconfigure.x = static_cast<int>(next_());
        e.xconfigure.y = static_cast<int>(next_());
        break;
      }
      case 6:
        e.type = Expose;
        e.xexpose.count = static_cast<int>(Under(3));
        break;
      default:
        e.type = ClientMessage;
        e.xclient.message_type = Under(2) ? kProtocols : next_();
        e.xclient.format = Under(4) == 0 ? 8 : 32;
        // A close ends the storm: rarely.
        e.xclient.data.l[0] = Under(65536) == 0 ? kDelete : static_cast<long>(next_());
        break;
    }
    return e;
  }

  // Both functions are held by reference and must outlive the platform.
  const std::function<std::uint32_t()>& next_;
  const std::function<bool()>& more_;
  long left_;
  TX11Keyboard keyboard_;
  TX11InputState state_;
  TForm* form_ = nullptr;
  std::deque<TWindowEvent> pending_;
  std::uint64_t now_ = 0;
  Time time_ = 0;
};

// Delivers through the storm, which checks the state after each event.
class CheckingClient : public TWindowClient {
 public:
  explicit CheckingClient(EventStorm& storm) : storm_(storm) {}
  void Deliver(const TWindowEvent& event) override {
    // After the first fault nothing more is delivered, so the report and the storm's count stay
    // those of that event.
    if (broken.empty()) broken = storm_.Deliver(event);
  }
  void ShowCurrentError() override {}
  std::string broken;

 private:
  EventStorm& storm_;
};

}  // namespace

// Returns the first fault found, or an empty string. The count in delivered is of the layer's
// events and is written however the loop ended; the pointer may be null.
std::string RunX11Storm(const std::function<std::uint32_t()>& next,
                        const std::function<bool()>& more, long events, long* delivered) {
  EventStorm storm(next);
  StormPlatform platform(next, more, events);
  CheckingClient client(storm);
  try {
    RunWindowLoop(platform, storm.Form(), client);
  } catch (const Exception&) {
    // The loop's end when nothing more comes.
  }
  if (delivered != nullptr) *delivered = storm.Events();
  return client.broken;
}
