// SPDX-License-Identifier: MIT
// The window system on SDL2. It opens the form's window, lends the window's own pixels to
// the form's picture, delivers SDL's events to the form, and shows what each changed.
#include "ui/sdl_backend.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <alsa/asoundlib.h>
#include <canberra.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "ui/bell.h"
#include "ui/desktop.h"
#include "ui/sdl_events.h"
#include "ui/sysutils.h"
#include "ui/touched_pages.h"
#include "ui/wayland_display.h"
#include "ui/x11_display.h"

namespace {

void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

// The desktop while SDL runs; with a window once there is one.
class SdlDesktop : public TDesktop {
 public:
  void SetWindow(SDL_Window* window) { window_ = window; }

  ~SdlDesktop() override {
    if (sounds_ != nullptr) ca_context_destroy(sounds_);
  }

  void Bell() override {
    RingBell({.SoundTheme = [this] { return PlaySoundEvent("bell-window-system"); },
              .WindowSystem = [this] { return RingX11Bell(); },
              .Terminal =
                  [] {
                    if (!isatty(STDERR_FILENO)) return false;
                    std::fputc('\a', stderr);
                    std::fflush(stderr);
                    return true;
                  }});
  }

  TPoint CursorPos() override {
    int x = 0, y = 0;
    if (window_ != nullptr && SDL_GetMouseFocus() == window_) {
      // Where the last event left the pointer, with no round trip to the X server.
      int left = 0, top = 0;
      SDL_GetMouseState(&x, &y);
      SDL_GetWindowPosition(window_, &left, &top);
      return {left + x, top + y};
    }
    SDL_GetGlobalMouseState(&x, &y);
    return {x, y};
  }

  // The desktop's sound for the event, through libcanberra, as desktop programs play them on
  // any session; false where there is no sound to play it on. A sound still playing stands
  // for the next ones too, and after a failure the next few seconds do not try again: a
  // backlog of refused clicks rings one bell, not thousands, and costs no time.
  bool PlaySoundEvent(const char* event) {
    const Uint64 now = SDL_GetTicks64();
    if (now < retry_after_) return false;
    if (sounds_ == nullptr) {
      // Where there is no sound card libcanberra's ALSA output fails, as it should, but ALSA
      // says so on stderr on every beep: the fallback bell is our answer to that.
      snd_lib_error_set_handler(QuietAlsa);
      if (ca_context_create(&sounds_) != CA_SUCCESS) sounds_ = nullptr;
    }
    int playing = 0;
    if (sounds_ != nullptr && ca_context_playing(sounds_, kBellSound, &playing) == CA_SUCCESS &&
        playing != 0)
      return true;
    if (sounds_ != nullptr &&
        ca_context_play(sounds_, kBellSound, CA_PROP_EVENT_ID, event, nullptr) == CA_SUCCESS)
      return true;
    retry_after_ = now + kSoundRetryMs;
    return false;
  }

  // Desktops on X turn the X bell into their alert sound.
  bool RingX11Bell() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window_ == nullptr || !SDL_GetWindowWMInfo(window_, &info) ||
        info.subsystem != SDL_SYSWM_X11)
      return false;
    XBell(info.info.x11.display, 0);
    XFlush(info.info.x11.display);
    return true;
  }

  void ShowError(const std::string& caption, const std::string& text) override {
    TDesktop::ShowError(caption, text);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), text.c_str(), BoxParent());
  }

 private:
  // A box is centred on its parent: a window larger than its display would put it out of
  // sight, so it stands alone then.
  SDL_Window* BoxParent() const {
    if (window_ == nullptr) return nullptr;
    SDL_Rect display;
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    const int index = SDL_GetWindowDisplayIndex(window_);
    if (index < 0 || SDL_GetDisplayBounds(index, &display) != 0) return nullptr;
    return w <= display.w && h <= display.h ? window_ : nullptr;
  }

  static constexpr std::uint32_t kBellSound = 1;  // the id of our one sound
  static constexpr Uint64 kSoundRetryMs = 5000;

  SDL_Window* window_ = nullptr;
  ca_context* sounds_ = nullptr;
  Uint64 retry_after_ = 0;
};

constexpr const char* kNoDisplay = "cannot open a window: no display (DISPLAY is not set)";

std::string SdlFailure(const char* what) {
  return std::string(what) + ": " + SDL_GetError();
}

// The form's window, and the form's picture on the window's pixels, for as long as it
// lives: the picture goes with the window.
class SdlWindow {
 public:
  // On `monitor` where it is known, else on SDL's first display.
  SdlWindow(TForm& form, SdlDesktop& desktop, const TRect& monitor);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Puts the form's picture on the window's surface of the moment (after a resize).
  void AttachSurface();
  // Shows what changed on the window.
  void Show(const TRegion& changed);
  TPoint Position() const;
  // Ends the program when its connection to the window system is lost.
  void EndIfConnectionLost() const;

 private:
  void SetIcon(TPixelImage& icon);
  void FreePicture();
  void GiveMemoryAtOnce();

  TForm& form_;
  SdlDesktop& desktop_;
  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;
  SDL_Surface* picture_ = nullptr;  // the form's own pixels, where the window's layout differs
  // On X11: what was blacked out since the last show, which the display shows black itself.
  void* x_display_ = nullptr;
  unsigned long x_window_ = 0;
  unsigned long x_black_ = 0;  // the window's black pixel
  TRegion black_;
  // Making the surface's pages resident, on the side.
  std::thread resident_;
  // Columns that the display server reads with the next show, to read each page of the
  // picture once.
  std::vector<int> columns_to_read_;
};

// Where a maximised window opens: the work area of the monitor, where there are panels and
// docks, else the whole monitor.
SDL_Rect MaximisedBounds(const TRect& monitor) {
  SDL_Rect work;
  if (monitor.IsEmpty()) {
    SDL_GetDisplayUsableBounds(0, &work);
    return work;
  }
  const SDL_Point centre{(monitor.Left + monitor.Right) / 2, (monitor.Top + monitor.Bottom) / 2};
  const int display = std::max(SDL_GetPointDisplayIndex(&centre), 0);
  SDL_GetDisplayUsableBounds(display, &work);
  const TRect on = Intersect(monitor, {work.x, work.y, work.x + work.w, work.y + work.h});
  const TRect r = on.IsEmpty() ? monitor : on;
  return {r.Left, r.Top, r.Width(), r.Height()};
}

SdlWindow::SdlWindow(TForm& form, SdlDesktop& desktop, const TRect& monitor)
    : form_(form), desktop_(desktop) {
  const TFormProperties& p = form.Properties;
  SDL_Rect bounds{p.Left, p.Top, p.ClientWidth, p.ClientHeight};
  Uint32 flags = SDL_WINDOW_RESIZABLE;
  if (p.BorderStyle == bsNone) flags |= SDL_WINDOW_BORDERLESS;
  if (p.WindowState == wsMaximized) {
    // Created at the work area's size: without a window manager nothing maximises it.
    bounds = MaximisedBounds(monitor);
    flags |= SDL_WINDOW_MAXIMIZED;
  }
  window_ = SDL_CreateWindow(p.Caption.c_str(), bounds.x, bounds.y, bounds.w, bounds.h, flags);
  if (window_ == nullptr) throw Exception(SdlFailure("cannot open a window"));
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11) {
    WatchX11Window(info.info.x11.window);
    // The display shows the black, and the program puts only what it drew.
    x_black_ = PaintX11BackgroundBlack(info.info.x11.display, info.info.x11.window);
    DropX11KeyReleases(info.info.x11.display);
    // The display shows a clear black itself, in one request with the next show, where the
    // black would otherwise be put from the picture.
    x_display_ = info.info.x11.display;
    x_window_ = info.info.x11.window;
    form_.Canvas->OnBlackOut = [this](const std::vector<TRect>& drawn) {
      for (const TRect& r : drawn) black_.Add(r);
      return true;
    };
  }
  SetIcon(form.Icon);
  SDL_StopTextInput();
  desktop_.SetWindow(window_);
}

void SdlWindow::SetIcon(TPixelImage& icon) {
  if (icon.Width() == 0 || icon.Height() == 0) return;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      icon.Row(0), icon.Width(), icon.Height(), 32, static_cast<int>(sizeof(TPixel)) * icon.Width(),
      SDL_PIXELFORMAT_ARGB8888);
  if (surface == nullptr) return;  // a window without its icon is still the program
  SDL_SetWindowIcon(window_, surface);
  SDL_FreeSurface(surface);
}

SdlWindow::~SdlWindow() {
  form_.Canvas->OnBlackOut = nullptr;
  form_.Image().Lend(nullptr, 0, 0, 0);
  FreePicture();
  desktop_.SetWindow(nullptr);
  WatchX11Window(0);  // its errors from here on are of the program's own closing
  if (resident_.joinable()) resident_.join();
  SDL_DestroyWindow(window_);
}

void SdlWindow::FreePicture() {
  if (picture_ != nullptr) SDL_FreeSurface(picture_);
  picture_ = nullptr;
}

void SdlWindow::AttachSurface() {
  TPixelImage& image = form_.Image();
  // The old surface goes with the next SDL_GetWindowSurface, and a new size is a new, black
  // picture that the form draws again: nothing of the old one is kept, which at a size like
  // 32767 by 32767 would be gigabytes.
  image.Lend(nullptr, 0, 0, 0);
  FreePicture();
  columns_to_read_.clear();
  if (resident_.joinable()) resident_.join();  // before SDL frees the old surface
  surface_ = SDL_GetWindowSurface(window_);
  if (surface_ == nullptr) throw Exception(SdlFailure("cannot draw on the window"));
  const SDL_PixelFormat* f = surface_->format;
  if (f->BytesPerPixel == 4 && f->Rmask == 0xFF0000 && f->Gmask == 0xFF00 && f->Bmask == 0xFF) {
    // Without alpha a fresh surface's zeros are black: only what is drawn is written.
    image.Lend(static_cast<TPixel*>(surface_->pixels), surface_->w, surface_->h,
               surface_->pitch / 4, f->Amask == 0);
    if (f->Amask == 0) GiveMemoryAtOnce();
  } else {
    // Drawn on pixels of its own, and converted to the window's layout where shown.
    image.Resize(surface_->w, surface_->h);
    picture_ = SDL_CreateRGBSurfaceWithFormatFrom(image.Row(0), image.Width(), image.Height(), 32,
                                                  image.Width() * 4, SDL_PIXELFORMAT_RGB888);
    if (picture_ == nullptr) {
      surface_ = nullptr;  // nothing to show until a size fits
      throw Exception(SdlFailure("cannot draw on the window"));
    }
  }
  form_.Canvas->MarkDrawnChanged();
}

// Up to a 4K screen's, the picture gets all its memory at start, in the program and in the
// display server, which each map shared memory page by page at its first touch: else the
// first spot drawn at a place costs up to 2 ms of page faults at 1920 by 1080. A larger
// picture gets memory only where it is drawn: there the memory saved weighs more.
constexpr std::size_t kMemoryAtOnceAtMost = std::size_t{32} << 20;

void SdlWindow::GiveMemoryAtOnce() {
  const std::size_t bytes =
      static_cast<std::size_t>(surface_->pitch) * static_cast<std::size_t>(surface_->h);
  if (bytes > kMemoryAtOnceAtMost) return;
  void* pixels = surface_->pixels;
  try {
    resident_ = std::thread([pixels, bytes] { MakeResident(pixels, bytes); });
  } catch (const std::system_error&) {
    MakeResident(pixels, bytes);
  }
  if (x_display_ != nullptr) columns_to_read_ = ColumnsOnEveryPage(surface_->w, 4);
}

void SdlWindow::Show(const TRegion& changed) {
  if (!black_.IsEmpty()) {
    // What is put anyway (the panel, drawn again) is not blacked first: it would flicker.
    TRect boxes[TRegion::MaxBoxes];
    int count = 0;
    for (int i = 0; i < black_.Count(); ++i) {
      bool put = false;
      for (int k = 0; k < changed.Count() && !put; ++k)
        put = Intersect(black_[i], changed[k]) == black_[i];
      if (!put) boxes[count++] = black_[i];
    }
    if (count > 0) ShowX11Black(x_display_, x_window_, x_black_, boxes, count);
    black_ = {};
  }
  if (surface_ == nullptr || (changed.IsEmpty() && columns_to_read_.empty())) return;
  std::vector<SDL_Rect> rects;
  rects.reserve(static_cast<std::size_t>(changed.Count()) + columns_to_read_.size());
  for (int i = 0; i < changed.Count(); ++i) {
    const TRect& box = changed[i];
    rects.push_back({box.Left, box.Top, box.Width(), box.Height()});
    if (picture_ != nullptr) {
      SDL_Rect to = rects.back();
      SDL_BlitSurface(picture_, &rects.back(), surface_, &to);
    }
  }
  // Behind what changed, so that it shows first; the columns show what is there already.
  for (int x : columns_to_read_) rects.push_back({x, 0, 1, surface_->h});
  columns_to_read_.clear();
  SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
}

void SdlWindow::EndIfConnectionLost() const {
  // On X11 Xlib's I/O error handler has done so already.
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_WAYLAND)
    EndIfWaylandLost(info.info.wl.display);
}

TPoint SdlWindow::Position() const {
  TPoint p;
  SDL_GetWindowPosition(window_, &p.X, &p.Y);
  return p;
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
  SdlDesktop desktop_;
  TDesktop* previous_ = nullptr;
  TX11Display x11_;  // on X11: what SDL does not read of the display itself
};

// The environment's value, where it is set and not empty.
const char* Setting(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

SdlWindowSystem::SdlWindowSystem() {
  // Spots draws in software: a plain shared-memory image beats a GL surface on memory
  // and start-up, and no first click is dropped while the window takes focus.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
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
  if (std::strcmp(driver, "x11") == 0 && x_display != nullptr) {
    x11_ = ProbeX11Display(x_display);
    if (x11_.VisualId != 0)
      SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, std::to_string(x11_.VisualId).c_str());
  }
  if (std::strcmp(driver, "wayland") == 0) {
    const char* compositor = Setting("WAYLAND_DISPLAY");
    ProbeWaylandDisplay(compositor != nullptr ? compositor : "");
    // SDL's Wayland driver has a window surface only through a renderer (Mesa's software
    // one where there is no GPU).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "1");
    // libdecor would commit the size SDL asks for to a maximised window, which a compositor
    // refuses: xdg-shell lets the compositor's configure decide it.
    SDL_SetHint(SDL_HINT_VIDEO_WAYLAND_ALLOW_LIBDECOR, "0");
  }
  EndWhenX11Lost();
  if (chosen == nullptr) SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) throw Exception(SdlFailure("cannot open a window"));
  // Events the program never uses are not queued: SDL's queue holds 65,535 and drops the
  // rest, and a backlog must keep every click and key.
  for (Uint32 unused : {SDL_MOUSEMOTION, SDL_KEYUP, SDL_MOUSEWHEEL, SDL_TEXTINPUT, SDL_TEXTEDITING,
                        SDL_FINGERDOWN, SDL_FINGERUP, SDL_FINGERMOTION, SDL_KEYMAPCHANGED})
    SDL_EventState(unused, SDL_IGNORE);
  // Errors are shown in a box from now on, also those that end the program.
  previous_ = SetDesktop(&desktop_);
}

// How long a steady flood of input may hold back showing what it changed.
constexpr Uint32 kShowAtLeastEveryMs = 50;

// The events in the order they came. SDL keeps at most 65,535 queued and drops the rest
// silently, and a backlog (clicks made while the program was stopped or busy) may hold more:
// past a mark, the events that SDL reads wait in a queue of the program's own, until SDL's
// own has been read empty.
class EventQueue {
 public:
  EventQueue() { SDL_SetEventFilter(&Arrived, this); }
  ~EventQueue() { SDL_SetEventFilter(nullptr, nullptr); }
  EventQueue(const EventQueue&) = delete;
  EventQueue& operator=(const EventQueue&) = delete;

  // The next event already queued, reading what the window system has sent when the queues
  // are empty; false when there is none.
  bool Next(SDL_Event& e) {
    if (TakeFromSdl(e)) return true;
    SDL_PumpEvents();
    if (TakeFromSdl(e)) return true;
    in_sdl_ = 0;  // its queue is empty, also of what SDL merged away
    if (waiting_.empty()) return false;
    e = waiting_.front();
    waiting_.pop_front();
    return true;
  }
  // Waits for the next event, when Next has found none; false when SDL cannot wait.
  bool Wait(SDL_Event& e) {
    if (SDL_WaitEvent(&e) == 0) return false;
    in_sdl_ = std::max(in_sdl_ - 1, 0L);
    return true;
  }

 private:
  static constexpr long kSdlQueueMark = 60000;

  static int SDLCALL Arrived(void* self, SDL_Event* e) {
    auto* queue = static_cast<EventQueue*>(self);
    if (!queue->waiting_.empty() || queue->in_sdl_ >= kSdlQueueMark) {
      queue->waiting_.push_back(*e);
      return 0;  // not into SDL's queue
    }
    ++queue->in_sdl_;
    return 1;
  }
  bool TakeFromSdl(SDL_Event& e) {
    if (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) <= 0) return false;
    in_sdl_ = std::max(in_sdl_ - 1, 0L);
    return true;
  }

  std::deque<SDL_Event> waiting_;
  long in_sdl_ = 0;  // at most; SDL merges some
};

void SdlWindowSystem::Run(TForm& form, TWindowClient& client) {
  EventQueue queue;
  SdlWindow window(form, desktop_, x11_.Monitor);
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

  // Later, a size that has no picture (a window grown beyond memory) is shown as an error
  // once, and the program goes on without a picture until a size fits again.
  bool without_picture = false;
  auto handle = [&](const SDL_Event& e) {
    // SDL quits when it loses the compositor too: that is no close by the user.
    if (e.type == SDL_QUIT) window.EndIfConnectionLost();
    for (const TWindowEvent& event : TranslateSdlEvent(e)) {
      if (event.kind != TWindowEvent::Resize) {
        client.Deliver(event);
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
    }
  };
  SDL_Event e;
  while (!form.Closed()) {
    if (!queue.Next(e) && !queue.Wait(e)) throw Exception(SdlFailure("lost the window system"));
    handle(e);
    // What is queued behind it is handled before the picture is shown: a backlog is shown
    // once, not after every event.
    const Uint32 started = SDL_GetTicks();
    while (!form.Closed() && SDL_GetTicks() - started < kShowAtLeastEveryMs && queue.Next(e))
      handle(e);
    window.Show(form.Canvas->TakeChanged());
  }
}

}  // namespace

std::unique_ptr<TWindowSystem> OpenSdlWindowSystem() {
  return std::make_unique<SdlWindowSystem>();
}
