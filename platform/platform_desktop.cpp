// SPDX-License-Identifier: MIT
#include "platform/platform_desktop.h"

#include "platform/loop.h"
#include "ui/message_box.h"

void TPlatformDesktop::ShowError(const char* caption, const char* text) {
  TDesktop::ShowError(caption, text);
  // An error while a box is up (its own, or one of a handler it let run) has its line.
  if (box_up_) return;
  box_up_ = true;
  try {
    TMessageBox box(caption, text);
    if (std::unique_ptr<TPlatform> platform = platform_.OpenBox(box)) RunMessageBox(*platform, box);
  } catch (...) {
    // The line on stderr stands alone.
  }
  box_up_ = false;
}
