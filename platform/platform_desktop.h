// SPDX-License-Identifier: MIT
// The desktop's services (ui/desktop.h) on a platform, installed for as long as it lives:
// its bell and pointer, and the error display, the same on every platform: the line on
// stderr, and a box over the main window, one at a time, none where the platform can open
// none (the main window gone, its memory not to be had).
#pragma once

#include "platform/platform.h"
#include "ui/desktop.h"

class TPlatformDesktop : public TDesktop {
 public:
  explicit TPlatformDesktop(TPlatform& platform)
      : platform_(platform), previous_(SetDesktop(this)) {}
  ~TPlatformDesktop() override { SetDesktop(previous_); }
  TPlatformDesktop(const TPlatformDesktop&) = delete;
  TPlatformDesktop& operator=(const TPlatformDesktop&) = delete;

  void Bell() override { platform_.Bell(); }
  TPoint CursorPos() override { return platform_.CursorPos(); }
  void ShowError(const char* caption, const char* text) override;

 private:
  TPlatform& platform_;
  TDesktop* previous_;
  bool box_up_ = false;
};
