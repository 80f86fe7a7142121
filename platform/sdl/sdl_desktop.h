// SPDX-License-Identifier: MIT
// The desktop's services while SDL runs (on Wayland): the bell, the pointer, the error box.
#pragma once

#include "platform/bell.h"
#include "platform/linux/sound_theme.h"
#include "platform/sdl/backend.h"
#include "ui/desktop.h"

class SdlDesktop : public TDesktop {
 public:
  explicit SdlDesktop(const TSdlBackend& backend) : backend_(backend) {}

  // The sound theme's bell, else the terminal's: Wayland has no bell of its own.
  void Bell() override;
  // Where the last event left the pointer, with no round trip to the window system.
  TPoint CursorPos() override;
  // On stderr, and in a box over the window.
  void ShowError(const char* caption, const char* text) override;

 private:
  // The window a box is centred on; none where the window is larger than its display,
  // which would put the box out of sight.
  SDL_Window* BoxParent() const;

  const TSdlBackend& backend_;
  TSoundTheme sounds_;
  TThemeBellRule theme_rule_;
};
