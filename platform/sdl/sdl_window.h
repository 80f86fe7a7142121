// SPDX-License-Identifier: MIT
// The form's window on SDL, and the form's picture on the window's own pixels, for as long
// as it lives: the picture goes with the window.
#pragma once

#include <memory>

#include "platform/sdl/backend.h"
#include "platform/sdl/rendered_picture.h"
#include "platform/x11/x11_picture.h"
#include "ui/canvas.h"
#include "ui/forms.h"

class SdlWindow {
 public:
  // On `monitor` where it is known, else on SDL's first display. Fills in the backend's
  // window and its handles. Throws Exception when there is no window to be had.
  SdlWindow(TForm& form, TSdlBackend& backend, const TRect& monitor);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Puts the form's picture on the window's surface of the moment (after a resize): a new,
  // black picture. Throws Exception when the size has no picture; nothing is shown then
  // until one fits.
  void AttachSurface();
  // Shows what changed on the window.
  void Show(const TChanges& changes);
  // Whether a new picture has yet to get all its memory at once, which is best done at an
  // idle moment after its first frame is on the screen; and giving it.
  bool MemoryToGive() const { return x11_picture_ != nullptr && x11_picture_->MemoryToGive(); }
  void GiveMemory() { x11_picture_->GiveMemory(); }
  // The client area's origin on the screen.
  TPoint Position() const;
  // The event with its pointer in the picture's pixels (SDL gives points).
  TWindowEvent InPixels(TWindowEvent event) const;
  // After a batch of events: where the screen changed and no window manager places the
  // window, it is kept on a monitor.
  void KeepOnAMonitor();
  // Ends the program when its connection to the window system is lost.
  void EndIfConnectionLost() const;

 private:
  void SetIcon(TPixelImage& icon);

  TForm& form_;
  TSdlBackend& backend_;
  SDL_Window* window_ = nullptr;
  // On X11 the program's own picture; elsewhere one through SDL's renderer.
  std::unique_ptr<TX11Picture> x11_picture_;
  std::unique_ptr<TRenderedPicture> rendered_;
  bool blacked_around_ = false;  // the window's first frame
};
