// SPDX-License-Identifier: MIT
// The form's window on SDL (on Wayland), and the form's picture through SDL's renderer, for
// as long as it lives: the picture goes with the window.
#pragma once

#include <memory>

#include "platform/sdl/backend.h"
#include "platform/sdl/rendered_picture.h"
#include "ui/canvas.h"
#include "ui/forms.h"

class SdlWindow {
 public:
  // Fills in the backend's window and its handles. Throws Exception when there is no window
  // to be had.
  SdlWindow(TForm& form, TSdlBackend& backend);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Puts the form's picture on the window's surface of the moment (after a resize): a new,
  // black picture. Throws Exception when the size has no picture; nothing is shown then
  // until one fits.
  void AttachSurface();
  // Shows what changed on the window.
  void Show(const TChanges& changes);
  // The client area's origin on the screen.
  TPoint Position() const;
  // The event with its pointer in the picture's pixels (SDL gives points).
  TWindowEvent InPixels(TWindowEvent event) const;
  // Ends the program when its connection to the compositor is lost.
  void EndIfConnectionLost() const;

 private:
  void SetIcon(TPixelImage& icon);

  TForm& form_;
  TSdlBackend& backend_;
  SDL_Window* window_ = nullptr;
  std::unique_ptr<TRenderedPicture> rendered_;
};
