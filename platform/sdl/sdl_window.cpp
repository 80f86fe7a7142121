// SPDX-License-Identifier: MIT
#include "platform/sdl/sdl_window.h"

#include <SDL_syswm.h>

#include <string>

#include "platform/wayland/wayland_display.h"
#include "ui/sysutils.h"

SdlWindow::SdlWindow(TForm& form, TSdlBackend& backend) : form_(form), backend_(backend) {
  const TFormProperties& p = form.Properties;
  // In the output's own pixels where it is scaled: a spot is 100 pixels of the screen, not
  // 100 points that the compositor blurs to 200 pixels.
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (p.BorderStyle == bsNone) flags |= SDL_WINDOW_BORDERLESS;
  SDL_Rect bounds{SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, p.ClientWidth, p.ClientHeight};
  if (p.WindowState == wsMaximized) {
    // Created at the work area's size, which the compositor's maximising then confirms.
    SDL_GetDisplayUsableBounds(0, &bounds);
    flags |= SDL_WINDOW_MAXIMIZED;
  }
  window_ = SDL_CreateWindow(p.Caption.c_str(), bounds.x, bounds.y, bounds.w, bounds.h, flags);
  if (window_ == nullptr) throw Exception(std::string("cannot open a window: ") + SDL_GetError());
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_WAYLAND)
    backend_.wayland = info.info.wl.display;
  rendered_ = std::make_unique<TRenderedPicture>(window_);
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
  rendered_.reset();
  backend_.window = nullptr;
  backend_.wayland = nullptr;
  SDL_DestroyWindow(window_);
}

void SdlWindow::AttachSurface() {
  // A new size is a new, black picture that the form draws again: nothing of the old one is
  // kept, which at a size like 32767 by 32767 would be gigabytes.
  rendered_->Attach(form_.Image());
}

void SdlWindow::Show(const TChanges& changes) {
  TRegion put = changes.Drawn;
  for (const TRect& black : changes.Blacked.Boxes()) put.Add(black);
  rendered_->Show(form_.Image(), put.Boxes());
}

TWindowEvent SdlWindow::InPixels(TWindowEvent event) const {
  if (event.kind != TWindowEvent::MouseDown && event.kind != TWindowEvent::MouseUp) return event;
  const TPoint p = rendered_->ToPixels({event.x, event.y});
  event.x = p.X;
  event.y = p.Y;
  return event;
}

void SdlWindow::EndIfConnectionLost() const {
  EndIfWaylandLost(backend_.wayland);
}

TPoint SdlWindow::Position() const {
  TPoint p;
  SDL_GetWindowPosition(window_, &p.X, &p.Y);
  return p;
}
