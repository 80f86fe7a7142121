// The window system on SDL2. It opens the form's window, lends the window's own pixels to
// the form's picture, delivers SDL's events to the form, and shows what each changed.
#include "ui/sdl_backend.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ui/desktop.h"
#include "ui/sdl_events.h"
#include "ui/sysutils.h"

namespace {

// The desktop while SDL runs; with a window once there is one.
class SdlDesktop : public TDesktop {
 public:
  void SetWindow(SDL_Window* window) { window_ = window; }

  void Bell() override {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window_ != nullptr && SDL_GetWindowWMInfo(window_, &info) &&
        info.subsystem == SDL_SYSWM_X11) {
      // Desktops turn the X bell into their alert sound.
      XBell(info.info.x11.display, 0);
      XFlush(info.info.x11.display);
    } else if (isatty(STDERR_FILENO)) {
      std::fputc('\a', stderr);
      std::fflush(stderr);
    }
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

  void ShowError(const std::string& caption, const std::string& text) override {
    TDesktop::ShowError(caption, text);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), text.c_str(), window_);
  }

 private:
  SDL_Window* window_ = nullptr;
};

// Xlib's own handler of a protocol error ends the process with exit code 1. Errors such as
// a request that reaches a window just destroyed while the program closes are no reason to
// fail: say what it was, and go on.
int ReportXError(Display* display, XErrorEvent* error) {
  char text[256];
  XGetErrorText(display, error->error_code, text, sizeof text);
  std::fprintf(stderr, "X error (request %d): %s\n", error->request_code, text);
  return 0;
}

constexpr const char* kNoDisplay = "cannot open a window: no display (DISPLAY is not set)";

std::string SdlFailure(const char* what) {
  return std::string(what) + ": " + SDL_GetError();
}

// The form's window, and the form's picture on the window's pixels, for as long as it
// lives: the picture goes with the window.
class SdlWindow {
 public:
  SdlWindow(TForm& form, SdlDesktop& desktop);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Puts the form's picture on the window's surface of the moment (after a resize).
  void AttachSurface();
  // Shows what changed on the window.
  void Show(const TRegion& changed);
  TPoint Position() const;

 private:
  void FreePicture();

  TForm& form_;
  SdlDesktop& desktop_;
  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;
  SDL_Surface* picture_ = nullptr;  // the form's own pixels, where the window's layout differs
};

SdlWindow::SdlWindow(TForm& form, SdlDesktop& desktop) : form_(form), desktop_(desktop) {
  const TFormProperties& p = form.Properties;
  SDL_Rect bounds{p.Left, p.Top, p.ClientWidth, p.ClientHeight};
  Uint32 flags = SDL_WINDOW_RESIZABLE;
  if (p.BorderStyle == bsNone) flags |= SDL_WINDOW_BORDERLESS;
  if (p.WindowState == wsMaximized) {
    // Created at the work area's size: without a window manager nothing maximises it.
    SDL_GetDisplayUsableBounds(0, &bounds);
    flags |= SDL_WINDOW_MAXIMIZED;
  }
  window_ = SDL_CreateWindow(p.Caption.c_str(), bounds.x, bounds.y, bounds.w, bounds.h, flags);
  if (window_ == nullptr) throw Exception(SdlFailure("cannot open a window"));
  SDL_StopTextInput();
  desktop_.SetWindow(window_);
}

SdlWindow::~SdlWindow() {
  form_.Image().Lend(nullptr, 0, 0, 0);
  FreePicture();
  desktop_.SetWindow(nullptr);
  SDL_DestroyWindow(window_);
}

void SdlWindow::FreePicture() {
  if (picture_ != nullptr) SDL_FreeSurface(picture_);
  picture_ = nullptr;
}

void SdlWindow::AttachSurface() {
  TPixelImage& image = form_.Image();
  image.Reclaim();  // the old surface goes with the next SDL_GetWindowSurface
  FreePicture();
  surface_ = SDL_GetWindowSurface(window_);
  if (surface_ == nullptr) throw Exception(SdlFailure("cannot draw on the window"));
  const SDL_PixelFormat* f = surface_->format;
  if (f->BytesPerPixel == 4 && f->Rmask == 0xFF0000 && f->Gmask == 0xFF00 && f->Bmask == 0xFF) {
    image.Lend(static_cast<TPixel*>(surface_->pixels), surface_->w, surface_->h,
               surface_->pitch / 4);
  } else {
    // Drawn on pixels of its own, and converted to the window's layout where shown.
    image.Resize(surface_->w, surface_->h);
    picture_ = SDL_CreateRGBSurfaceWithFormatFrom(image.Row(0), image.Width(), image.Height(), 32,
                                                  image.Width() * 4, SDL_PIXELFORMAT_RGB888);
    if (picture_ == nullptr) throw Exception(SdlFailure("cannot draw on the window"));
  }
  form_.Canvas->MarkAllChanged();
}

void SdlWindow::Show(const TRegion& changed) {
  if (changed.IsEmpty()) return;
  SDL_Rect rects[TRegion::MaxBoxes];
  for (int i = 0; i < changed.Count(); ++i) {
    const TRect& box = changed[i];
    rects[i] = {box.Left, box.Top, box.Width(), box.Height()};
    if (picture_ != nullptr) {
      SDL_Rect to = rects[i];
      SDL_BlitSurface(picture_, &rects[i], surface_, &to);
    }
  }
  SDL_UpdateWindowSurfaceRects(window_, rects, changed.Count());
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

  void Run(TForm& form, const std::function<void(const TWindowEvent&)>& dispatch) override;

 private:
  SdlDesktop desktop_;
  TDesktop* previous_ = nullptr;
};

SdlWindowSystem::SdlWindowSystem() {
  // Spots draws in software: a plain shared-memory image beats a GL surface on memory
  // and start-up, and no first click is dropped while the window takes focus.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // The window system keeps the pointer with the window from press to release (X's
  // implicit grab) without SDL grabbing it again at a round trip a click.
  SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
  const bool chosen = std::getenv("SDL_VIDEODRIVER") != nullptr;
  if (!chosen && std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr)
    throw Exception(kNoDisplay);
  // Before SDL_Init: SDL keeps the handler it finds, calls it from its own, and puts it
  // back when it quits, when the last errors of a closing window may still come in.
  XSetErrorHandler(ReportXError);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) throw Exception(SdlFailure("cannot open a window"));
  const char* driver = SDL_GetCurrentVideoDriver();
  // Without a display SDL falls back to drivers that show nothing.
  if (!chosen && (driver == nullptr ||
                  (std::strcmp(driver, "x11") != 0 && std::strcmp(driver, "wayland") != 0))) {
    SDL_Quit();
    throw Exception(kNoDisplay);
  }
  // Errors are shown in a box from now on, also those that end the program.
  previous_ = SetDesktop(&desktop_);
}

void SdlWindowSystem::Run(TForm& form, const std::function<void(const TWindowEvent&)>& dispatch) {
  SdlWindow window(form, desktop_);
  auto resized = [&] {
    window.AttachSurface();
    dispatch({.kind = TWindowEvent::Resize, .x = form.Image().Width(), .y = form.Image().Height()});
  };
  resized();
  dispatch({.kind = TWindowEvent::Paint});
  const TPoint origin = window.Position();
  dispatch({.kind = TWindowEvent::Move, .x = origin.X, .y = origin.Y});
  window.Show(form.Canvas->TakeChanged());
  SDL_Event e;
  while (!form.Closed()) {
    if (!SDL_WaitEvent(&e)) throw Exception(SdlFailure("lost the window system"));
    for (const TWindowEvent& event : TranslateSdlEvent(e)) {
      if (event.kind == TWindowEvent::Resize)
        resized();
      else
        dispatch(event);
    }
    window.Show(form.Canvas->TakeChanged());
  }
}

}  // namespace

std::unique_ptr<TWindowSystem> OpenSdlWindowSystem() {
  return std::make_unique<SdlWindowSystem>();
}
