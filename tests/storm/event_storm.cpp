// SPDX-License-Identifier: MIT
#include "event_storm.h"

#include <algorithm>
#include <climits>
#include <exception>
#include <sstream>

#include "app/Unit1.h"
#include "field/distance.h"
#include "field/spot.h"
#include "main_form_harness.h"
#include "panel/status_panel.h"
#include "ui/virtual_keys.h"

namespace {

struct Size {
  int width, height;
};
constexpr Size kSizes[] = {{0, 0},       {1, 1},   {7680, 4320}, {640, 480},
                           {1920, 1080}, {48, 18}, {300, 7}};
constexpr TColor kUndrawn = 0x0F0E0D;

}  // namespace

struct EventStorm::State {
  std::function<std::uint32_t()> next;
  MainFormHarness harness{640, 480};
  FakeDesktop& desktop = harness.desktop;  // its pointer is where the storm last released
  TForm1& form = harness.form;
  TPoint origin;
  long events = 0;
  int checked = 0;                      // how many of the registry's keys have been checked
  TPixelImage expected_image{128, 20};  // where the panel is drawn as it must look
  TCanvas expected{expected_image};
  // The whole picture as the registry draws it, checked now and then and after every event
  // that redraws or clears it all.
  TPixelImage expected_picture;
  TCanvas from_registry{expected_picture};
  bool check_picture = false;

  std::uint32_t Below(std::uint32_t n) { return n == 0 ? 0 : next() % n; }

  // Mostly inside the window, sometimes just outside, now and then anywhere at all.
  int Coordinate(int extent) {
    switch (Below(10)) {
      case 0:
        return static_cast<int>(next());
      case 1:
        return Below(2) ? INT_MIN : INT_MAX;
      case 2:
      case 3:
        return static_cast<int>(Below(static_cast<std::uint32_t>(extent) + 600)) - 300;
      default:
        return static_cast<int>(Below(static_cast<std::uint32_t>(std::max(extent, 1))));
    }
  }

  std::uint16_t Key() {
    static constexpr std::uint16_t kInteresting[] = {'1',        '2',        '3',    VK_NUMPAD1,
                                                     VK_NUMPAD2, VK_NUMPAD3, VK_END, VK_DOWN,
                                                     VK_NEXT,    '0',        '4',    VK_F4};
    if (Below(2)) return kInteresting[Below(std::size(kInteresting))];
    return static_cast<std::uint16_t>(next());
  }

  void Deliver(const TWindowEvent& e) {
    if (e.kind == TWindowEvent::Resize ||
        (e.kind == TWindowEvent::MouseDown && e.button == mbRight))
      check_picture = true;
    form.Event(e);
  }

  // A left press at (x, y) released at (rx, ry), where the pointer then is.
  void Click(TShiftState shift, int x, int y, int rx, int ry) {
    Deliver({.kind = TWindowEvent::MouseDown, .button = mbLeft, .shift = shift, .x = x, .y = y});
    desktop.pointer = {ClampToInt(static_cast<long long>(rx) + origin.X),
                       ClampToInt(static_cast<long long>(ry) + origin.Y)};
    Deliver({.kind = TWindowEvent::MouseUp, .button = mbLeft, .shift = shift, .x = rx, .y = ry});
  }

  void Resize() {
    const Size s = kSizes[Below(std::size(kSizes))];
    Deliver({.kind = TWindowEvent::Resize, .x = s.width, .y = s.height});
    // The window system asks for a repaint after a resize.
    Deliver({.kind = TWindowEvent::Paint});
  }

  void Step() {
    ++events;
    check_picture = events % 64 == 0 &&
                    static_cast<long long>(form.ClientWidth()) * form.ClientHeight() <= 4'000'000;
    const bool huge = static_cast<long long>(form.ClientWidth()) * form.ClientHeight() > 4'000'000;
    // A huge window is left again soon, so that a storm stays quick. (Not on 0: a
    // fuzzer's input ends in zeros.)
    const std::uint32_t odds = huge ? 10 : 2000;
    if (Below(odds) == odds - 1) return Resize();
    const TShiftState shift = next() & 0x7F;
    switch (Below(16)) {
      case 0:
      case 1:
      case 2:
      case 3: {  // a left press and its release, most often at the same place
        const int x = Coordinate(form.ClientWidth()), y = Coordinate(form.ClientHeight());
        const bool moved = Below(4) == 0;
        return Click(shift, x, y, moved ? Coordinate(form.ClientWidth()) : x,
                     moved ? Coordinate(form.ClientHeight()) : y);
      }
      case 4:
      case 5: {  // any button pressed or released alone
        const auto button = static_cast<TMouseButton>(Below(3));
        const auto kind = Below(2) ? TWindowEvent::MouseDown : TWindowEvent::MouseUp;
        if (button == mbRight && kind == TWindowEvent::MouseDown && Below(4) != 0) return;
        return Deliver({.kind = kind,
                        .button = button,
                        .shift = shift,
                        .x = Coordinate(form.ClientWidth()),
                        .y = Coordinate(form.ClientHeight())});
      }
      case 6:
      case 7:
      case 8:
      case 9:
        return Deliver({.kind = TWindowEvent::KeyDown, .shift = shift, .key = Key()});
      case 10:
        return Deliver({.kind = TWindowEvent::Paint});
      case 11:
        if (Below(8) == 0) {
          origin = {static_cast<int>(Below(4000)) - 2000, static_cast<int>(Below(4000)) - 2000};
          return Deliver({.kind = TWindowEvent::Move, .x = origin.X, .y = origin.Y});
        }
        return;
      default: {  // a click in the field, where spots are placed
        const int x = static_cast<int>(Below(static_cast<std::uint32_t>(form.ClientWidth()) + 1));
        const int y = static_cast<int>(Below(static_cast<std::uint32_t>(form.ClientHeight()) + 1));
        return Click(0, x, y, x, y);
      }
    }
  }

  std::string Check() {
    std::ostringstream broken;
    if (ChannelOff[0] + ChannelOff[1] + ChannelOff[2] > 2) broken << "all three channels off; ";
    const TSpotRegistry& points = *Points;
    if (points.Centres().size() != static_cast<std::size_t>(points.Count()) ||
        points.Channels().size() != points.Centres().size())
      broken << "keys, centres and channels differ in number; ";
    if (points.Count() < checked) checked = 0;  // cleared
    for (; checked < points.Count(); ++checked) {
      const TPoint c = points.Centres()[static_cast<std::size_t>(checked)];
      if (points.Strings[checked] != SpotKey(c.X, c.Y))
        broken << "key '" << points.Strings[checked] << "' is not made by the key rule; ";
      for (int k = 0; k < checked; ++k) {
        const TPoint o = points.Centres()[static_cast<std::size_t>(k)];
        if (PointDistance(c.X, c.Y, o.X, o.Y) < MinSpotSpacing)
          broken << "spots " << points.Strings[k] << " and " << points.Strings[checked]
                 << " closer than " << MinSpotSpacing << "; ";
      }
    }
    // The panel as it must look, drawn apart and compared where it draws.
    expected.Brush->Color = kUndrawn;
    expected.FillRect(expected.ClipRect());
    DrawStatusPanel(expected, points.Count(), ChannelOff);
    const int w = std::min(128, form.ClientWidth()), h = std::min(20, form.ClientHeight());
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const TColor want = expected.Pixels[x][y];
        if (want != kUndrawn && static_cast<TColor>(form.Canvas->Pixels[x][y]) != want) {
          broken << "the panel does not show " << points.Count() << " (pixel " << x << "," << y
                 << "); ";
          y = h;
          break;
        }
      }
    if (check_picture) CheckPicture(broken);
    return broken.str();
  }

  // The picture must be what the registry draws: every spot from its centre in its channels,
  // in the order placed, the panel on top, black elsewhere.
  void CheckPicture(std::ostringstream& broken) {
    const TPixelImage& shown = form.Image();
    if (expected_picture.Width() != shown.Width() || expected_picture.Height() != shown.Height())
      expected_picture.Resize(shown.Width(), shown.Height());
    from_registry.Brush->Color = clWhite;
    from_registry.FillRect(from_registry.ClipRect());  // so that the black is drawn too
    from_registry.Brush->Color = clBlack;
    from_registry.FillRect(from_registry.ClipRect());
    const auto centres = Points->Centres();
    const auto channels = Points->Channels();
    for (std::size_t k = 0; k < centres.size(); ++k)
      PaintSpot(from_registry, centres[k].X, centres[k].Y, SpotRadius, channels[k]);
    DrawStatusPanel(from_registry, Points->Count(), ChannelOff);
    for (int y = 0; y < shown.Height(); ++y)
      for (int x = 0; x < shown.Width(); ++x)
        if (shown.Row(y)[x] != expected_picture.Row(y)[x]) {
          broken << "the picture is not what the registry of " << Points->Count()
                 << " spots draws (pixel " << x << "," << y << "); ";
          return;
        }
  }
};

EventStorm::EventStorm(std::function<std::uint32_t()> next) : state_(std::make_unique<State>()) {
  state_->next = std::move(next);
}

EventStorm::~EventStorm() = default;

std::string EventStorm::Step() {
  try {
    state_->Step();
  } catch (const std::exception& e) {
    return std::string("an exception escaped: ") + e.what();
  } catch (...) {
    return "an exception escaped";
  }
  return state_->Check();
}

std::string EventStorm::Deliver(const TWindowEvent& event) {
  ++state_->events;
  state_->check_picture = false;
  try {
    state_->Deliver(event);
  } catch (const std::exception& e) {
    return std::string("an exception escaped: ") + e.what();
  } catch (...) {
    return "an exception escaped";
  }
  return state_->Check();
}

TForm& EventStorm::Form() {
  return state_->form;
}

long EventStorm::Events() const {
  return state_->events;
}
int EventStorm::Spots() const {
  return Points->Count();
}
