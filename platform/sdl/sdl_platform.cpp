// SPDX-License-Identifier: MIT
// The SDL2 platform: the choice of driver, SDL's set-up, and the loop that delivers the
// window's events and shows what they changed.
#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "platform/sdl/backend.h"
#include "platform/sdl/event_queue.h"
#include "platform/sdl/sdl_desktop.h"
#include "platform/sdl/sdl_events.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/withheld.h"
#include "platform/wayland/wayland_display.h"
#include "platform/x11/x11_display.h"
#include "ui/sysutils.h"

namespace {

constexpr const char* kNoDisplay = "cannot open a window: no display (DISPLAY is not set)";

// How long a steady flood of input may hold back showing what it changed.
constexpr Uint32 kShowAtLeastEveryMs = 50;
// How long after a new size the picture is shown again: a quarter of a second, and once more
// a second later on a busy machine.
constexpr Uint32 kShowAgainAfterMs[] = {250, 1000};
// How long after a new picture's first frame it gets all its memory, when idle: long enough
// for the frame to be on the screen first, too short for a click to come before.
constexpr Uint32 kGiveMemoryAfterMs = 20;

// Whether the time of SDL's clock has come (a time of 0 is none).
bool Due(Uint32 at) {
  return at != 0 && static_cast<Sint32>(SDL_GetTicks() - at) >= 0;
}

// Only these of SDL's drivers show a window.
bool ShowsAWindow(std::string_view driver) {
  return driver == "x11" || driver == "wayland";
}

// SDL_VIDEODRIVER's names, comma-separated, each a driver that shows a window (dummy,
// offscreen or evdev, left over from a test set-up, would run with no window and no word).
void CheckChosenDrivers(std::string_view chosen) {
  std::size_t from = 0;
  while (true) {
    const std::size_t comma = chosen.find(',', from);
    if (!ShowsAWindow(chosen.substr(from, comma - from)))
      throw Exception("cannot open a window: SDL_VIDEODRIVER=" + std::string(chosen) +
                      " names a driver that shows none (Spots runs on x11 or wayland)");
    if (comma == std::string_view::npos) return;
    from = comma + 1;
  }
}

// The environment's value, where it is set and not empty.
const char* Setting(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

class SdlWindowSystem : public TWindowSystem {
 public:
  SdlWindowSystem();
  ~SdlWindowSystem() override {
    SetDesktop(previous_);
    SDL_Quit();
  }

  void Run(TForm& form, TWindowClient& client) override;

 private:
  TSdlBackend backend_;
  SdlDesktop desktop_{backend_};
  TDesktop* previous_ = nullptr;
};

SdlWindowSystem::SdlWindowSystem() {
  // No first click is dropped while the window takes focus.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // The window system keeps the pointer with the window from press to release (X's
  // implicit grab) without SDL grabbing it again at a round trip a click.
  SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
  // The program's own handlers end it at a signal, also while SDL is busy or a box is up.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");

  // The driver the user chose wins; else X11 where there is an X display, else Wayland.
  const char* chosen = Setting("SDL_VIDEODRIVER");
  const char* x_display = Setting("DISPLAY");
  const char* driver = chosen != nullptr            ? chosen
                       : x_display != nullptr       ? "x11"
                       : Setting("WAYLAND_DISPLAY") ? "wayland"
                                                    : nullptr;
  if (driver == nullptr) throw Exception(kNoDisplay);
  if (chosen != nullptr) CheckChosenDrivers(chosen);
  // SDL tries the drivers in the order named.
  const std::string_view first =
      std::string_view(driver).substr(0, std::string_view(driver).find(','));
  if (first == "x11" && x_display != nullptr) {
    backend_.x11_probe = ProbeX11Display(x_display);
    if (backend_.x11_probe.VisualId != 0)
      SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID,
                  std::to_string(backend_.x11_probe.VisualId).c_str());
  }
  if (first == "wayland") {
    const char* compositor = Setting("WAYLAND_DISPLAY");
    ProbeWaylandDisplay(compositor != nullptr ? compositor : "");
    // libdecor would commit the size SDL asks for to a maximised window, which a compositor
    // refuses: xdg-shell lets the compositor's configure decide it.
    SDL_SetHint(SDL_HINT_VIDEO_WAYLAND_ALLOW_LIBDECOR, "0");
  }
  EndWhenX11Lost();
  // The screensaver is the user's: a drawing program does not hold it off.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  if (chosen == nullptr) SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
  if (WithoutInputMethodAndDBus([] { return SDL_Init(SDL_INIT_VIDEO); }) != 0)
    throw Exception(std::string("cannot open a window: ") + SDL_GetError());
  // Events the program never uses are not queued: SDL's queue holds 65,535 and drops the
  // rest, and a backlog must keep every click and key. Without drop events SDL offers no
  // drops.
  for (Uint32 unused : {SDL_MOUSEMOTION, SDL_KEYUP, SDL_MOUSEWHEEL, SDL_TEXTINPUT, SDL_TEXTEDITING,
                        SDL_FINGERDOWN, SDL_FINGERUP, SDL_FINGERMOTION, SDL_KEYMAPCHANGED,
                        SDL_DROPFILE, SDL_DROPTEXT, SDL_DROPBEGIN, SDL_DROPCOMPLETE})
    SDL_EventState(unused, SDL_IGNORE);
  // Errors are shown in a box from now on, also those that end the program.
  previous_ = SetDesktop(&desktop_);
}

void SdlWindowSystem::Run(TForm& form, TWindowClient& client) {
  TSdlEventQueue queue;
  SdlWindow window(form, backend_, backend_.x11_probe.Monitor);
  auto deliver_size = [&] {
    client.Deliver(
        {.kind = TWindowEvent::Resize, .x = form.Image().Width(), .y = form.Image().Height()});
  };
  // Without a picture at start there is nothing to show: that ends the program.
  window.AttachSurface();
  deliver_size();
  client.Deliver({.kind = TWindowEvent::Paint});
  const TPoint origin = window.Position();
  client.Deliver({.kind = TWindowEvent::Move, .x = origin.X, .y = origin.Y});
  window.Show(form.Canvas->TakeChanged());
  // When a new picture gets its memory, if it is to get it at once.
  auto memory_due = [&] { return window.MemoryToGive() ? SDL_GetTicks() + kGiveMemoryAfterMs : 0; };
  Uint32 give_memory_at = memory_due();

  // Later, a size that has no picture (a window grown beyond memory) is shown as an error
  // once, and the program goes on without a picture until a size fits again.
  bool without_picture = false;
  // A compositing window manager may show a frame of before a new size until the window
  // next changes (mutter 43 after a mode change): the picture is shown again once it has
  // settled.
  Uint32 show_again_at = 0;
  std::size_t shown_again = std::size(kShowAgainAfterMs);
  auto handle = [&](const SDL_Event& e) {
    // SDL quits when it loses the compositor too: that is no close by the user.
    if (e.type == SDL_QUIT) window.EndIfConnectionLost();
    for (const TWindowEvent& event : TranslateSdlEvent(e)) {
      if (event.kind != TWindowEvent::Resize) {
        client.Deliver(window.InPixels(event));
        continue;
      }
      try {
        window.AttachSurface();
      } catch (const Exception&) {
        if (!without_picture) client.ShowCurrentError();
        without_picture = true;
        continue;
      }
      without_picture = false;
      deliver_size();
      shown_again = 0;
      show_again_at = SDL_GetTicks() + kShowAgainAfterMs[0];
      give_memory_at = memory_due();
    }
  };
  // What waits for an idle moment, the first that is due first.
  auto idle_work = [&] {
    if (Due(give_memory_at)) {
      give_memory_at = 0;
      window.GiveMemory();
    }
    if (Due(show_again_at)) {
      show_again_at = ++shown_again < std::size(kShowAgainAfterMs)
                          ? SDL_GetTicks() + kShowAgainAfterMs[shown_again]
                          : 0;
      form.Canvas->MarkDrawnChanged();
      window.Show(form.Canvas->TakeChanged());
    }
  };
  // How long to wait for an event before the next idle work is due; -1: no end.
  auto wait_ms = [&] {
    int wait = -1;
    for (Uint32 at : {give_memory_at, show_again_at})
      if (at != 0) {
        const int until = std::max(static_cast<int>(at - SDL_GetTicks()), 0);
        wait = wait < 0 ? until : std::min(wait, until);
      }
    return wait;
  };
  SDL_Event e;
  while (!form.Closed()) {
    if (!queue.Next(e)) {
      const int wait = wait_ms();
      if (!queue.Wait(e, wait)) {
        if (wait < 0) throw Exception(std::string("lost the window system: ") + SDL_GetError());
        idle_work();
        continue;
      }
    }
    handle(e);
    // What is queued behind it is handled before the picture is shown: a backlog is shown
    // once, not after every event.
    const Uint32 started = SDL_GetTicks();
    while (!form.Closed() && SDL_GetTicks() - started < kShowAtLeastEveryMs && queue.Next(e))
      handle(e);
    window.KeepOnAMonitor();
    window.Show(form.Canvas->TakeChanged());
  }
}

}  // namespace

std::unique_ptr<TWindowSystem> OpenSdlPlatform() {
  return std::make_unique<SdlWindowSystem>();
}
