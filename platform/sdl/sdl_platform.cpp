// SPDX-License-Identifier: MIT
// The SDL2 platform, on Wayland: SDL's set-up, and the window's events in the layer's terms.
#include <SDL.h>

#include <cstdlib>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "platform/sdl/backend.h"
#include "platform/sdl/event_queue.h"
#include "platform/sdl/sdl_desktop.h"
#include "platform/sdl/sdl_events.h"
#include "platform/sdl/sdl_window.h"
#include "platform/wayland/wayland_display.h"
#include "ui/sysutils.h"

namespace {

class SdlWaylandPlatform : public TPlatform {
 public:
  SdlWaylandPlatform();
  ~SdlWaylandPlatform() override {
    window_.reset();
    queue_.reset();
    SetDesktop(previous_);
    SDL_Quit();
  }

  void Open(TForm& form) override {
    queue_.emplace();
    window_ = std::make_unique<SdlWindow>(form, backend_);
  }
  void AttachPicture() override { window_->AttachSurface(); }
  TPoint Origin() override { return window_->Position(); }
  bool Next(TWindowEvent& event) override;
  bool Wait(int ms) override { return queue_->Wait(ms); }
  void Show(const TChanges& changes) override { window_->Show(changes); }
  bool MemoryToGive() override { return false; }
  void GiveMemory() override {}
  std::uint64_t NowMs() override { return SDL_GetTicks64(); }

 private:
  TSdlBackend backend_;
  SdlDesktop desktop_{backend_};
  TDesktop* previous_ = nullptr;
  std::optional<TSdlEventQueue> queue_;
  std::unique_ptr<SdlWindow> window_;
  std::deque<TWindowEvent> translated_;
};

SdlWaylandPlatform::SdlWaylandPlatform() {
  // No first click is dropped while the window takes focus.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
  // The program's own handlers end it at a signal, also while SDL is busy or a box is up.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  const char* compositor = std::getenv("WAYLAND_DISPLAY");
  ProbeWaylandDisplay(compositor != nullptr ? compositor : "");
  // libdecor would commit the size SDL asks for to a maximised window, which a compositor
  // refuses: xdg-shell lets the compositor's configure decide it.
  SDL_SetHint(SDL_HINT_VIDEO_WAYLAND_ALLOW_LIBDECOR, "0");
  // The screensaver is the user's: a drawing program does not hold it off.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland");
  if (SDL_Init(SDL_INIT_VIDEO) != 0)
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

bool SdlWaylandPlatform::Next(TWindowEvent& event) {
  SDL_Event e;
  while (translated_.empty()) {
    if (!queue_->Next(e)) return false;
    // SDL quits when it loses the compositor too: that is no close by the user.
    if (e.type == SDL_QUIT) window_->EndIfConnectionLost();
    for (const TWindowEvent& translated : TranslateSdlEvent(e))
      translated_.push_back(window_->InPixels(translated));
  }
  event = translated_.front();
  translated_.pop_front();
  return true;
}

}  // namespace

std::unique_ptr<TPlatform> OpenSdlWaylandPlatform() {
  return std::make_unique<SdlWaylandPlatform>();
}
