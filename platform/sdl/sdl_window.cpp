// SPDX-License-Identifier: MIT
#include "platform/sdl/sdl_window.h"

#include <SDL_syswm.h>

#include <algorithm>
#include <string>

#include "platform/wayland/wayland_display.h"
#include "platform/x11/event_guard.h"
#include "ui/sysutils.h"

namespace {

std::string SdlFailure(const char* what) {
  return std::string(what) + ": " + SDL_GetError();
}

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

}  // namespace

SdlWindow::SdlWindow(TForm& form, TSdlBackend& backend, const TRect& monitor)
    : form_(form), backend_(backend) {
  const TFormProperties& p = form.Properties;
  SDL_Rect bounds{p.Left, p.Top, p.ClientWidth, p.ClientHeight};
  // In the output's own pixels where it is scaled (Wayland): a spot is 100 pixels of the
  // screen, as on X11 at any DPI, not 100 points that the compositor blurs to 200 pixels.
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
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
  if (SDL_GetWindowWMInfo(window_, &info)) {
    if (info.subsystem == SDL_SYSWM_X11) {
      backend_.x11 = AdoptX11Window(info.info.x11.display, info.info.x11.window);
      // SDL's own picture would be shared memory open to every user of the machine, shown
      // with a round trip to the server each time: the program makes and shows its own.
      x11_picture_ = std::make_unique<TX11Picture>(backend_.x11);
    }
    if (info.subsystem == SDL_SYSWM_WAYLAND) backend_.wayland = info.info.wl.display;
  }
  if (x11_picture_ == nullptr) rendered_ = std::make_unique<TRenderedPicture>(window_);
  SetIcon(form.Icon);
  SDL_StopTextInput();
  backend_.window = window_;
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
  form_.Image().Lend(nullptr, 0, 0, 0);
  x11_picture_.reset();
  rendered_.reset();
  backend_.window = nullptr;
  backend_.x11 = {};
  backend_.wayland = nullptr;
  ReleaseX11Window();  // its errors from here on are of the program's own closing
  SDL_DestroyWindow(window_);
}

void SdlWindow::AttachSurface() {
  // A new size is a new, black picture that the form draws again: nothing of the old one is
  // kept, which at a size like 32767 by 32767 would be gigabytes.
  if (x11_picture_ != nullptr) {
    int width = 0, height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    x11_picture_->Attach(form_.Image(), width, height);
  } else {
    rendered_->Attach(form_.Image());
  }
  form_.Canvas->MarkDrawnChanged();
}

void SdlWindow::Show(const TChanges& changes) {
  TRegion put = changes.Drawn;
  if (!changes.Blacked.IsEmpty() && backend_.x11.display != nullptr) {
    // The X display shows the black itself, in one request, except where the picture is put
    // anyway (the panel, drawn again): blacked first, that would flicker.
    TRect boxes[TRegion::MaxBoxes];
    int count = 0;
    for (const TRect& black : changes.Blacked.Boxes())
      if (std::none_of(put.Boxes().begin(), put.Boxes().end(),
                       [&](const TRect& p) { return Intersect(black, p) == black; }))
        boxes[count++] = black;
    if (count > 0) ShowX11Black(backend_.x11, boxes, count);
  } else {
    for (const TRect& black : changes.Blacked.Boxes()) put.Add(black);
  }
  if (x11_picture_ != nullptr) {
    x11_picture_->Show(put.Boxes());
    if (!blacked_around_) {
      blacked_around_ = true;
      ShowX11BlackAround(backend_.x11, put.Boxes(), form_.Image().Width(), form_.Image().Height());
    }
    return;
  }
  rendered_->Show(form_.Image(), put.Boxes());
}

TWindowEvent SdlWindow::InPixels(TWindowEvent event) const {
  if (rendered_ == nullptr ||
      (event.kind != TWindowEvent::MouseDown && event.kind != TWindowEvent::MouseUp))
    return event;
  const TPoint p = rendered_->ToPixels({event.x, event.y});
  event.x = p.X;
  event.y = p.Y;
  return event;
}

void SdlWindow::KeepOnAMonitor() {
  if (backend_.x11.display != nullptr && TakeX11ScreenChange())
    KeepX11WindowOnAMonitor(backend_.x11);
}

void SdlWindow::EndIfConnectionLost() const {
  // On X11 Xlib's I/O error handler has done so already.
  EndIfWaylandLost(backend_.wayland);
}

TPoint SdlWindow::Position() const {
  TPoint p;
  SDL_GetWindowPosition(window_, &p.X, &p.Y);
  return p;
}
