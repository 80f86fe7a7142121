// SPDX-License-Identifier: MIT
// The policy every platform follows, once: events are delivered in the order they came and
// all that is pending is handled before one show; a flood is shown at least every 50 ms;
// Alt+F4 closes the window with the keyboard's focus, after its key has been delivered; a
// new size is shown again 250 ms and 1 s after it came (a compositor may show a frame of
// before until the window next changes); a new picture's pages are made resident at the
// first idle moment 20 ms after its first frame; a size without a picture is reported
// once; the platform's timer is kept with these, in one wait. The error box's rules are
// the desktop's (platform/platform_desktop.h) and the event queue's
// (platform/event_queue.h).
#pragma once

#include <cstdint>
#include <memory>

#include "platform/platform.h"
#include "platform/platform_desktop.h"
#include "ui/forms.h"

namespace loop_times {
inline constexpr std::uint64_t ShowAtLeastEveryMs = 50;
inline constexpr std::uint64_t ShowAgainAfterMs[] = {250, 1000};
inline constexpr std::uint64_t PrefaultAfterMs = 20;
}  // namespace loop_times

// Opens the form's window on the platform and runs it until the form is closed.
void RunWindowLoop(TPlatform& platform, TForm& form, TWindowClient& client);

// Runs an error box on a platform of its own until it is closed; the box outlives the
// platform, which lets go of its picture when it goes. Throws what opening it throws.
void RunMessageBox(TPlatform& platform, TForm& box);

// The application's window system on a platform, which it owns; the platform's desktop
// services are the program's while it lives, so that errors are shown in a box.
class TPlatformWindowSystem : public TWindowSystem {
 public:
  explicit TPlatformWindowSystem(std::unique_ptr<TPlatform> platform)
      : platform_(std::move(platform)), desktop_(*platform_) {}
  void Run(TForm& form, TWindowClient& client) override { RunWindowLoop(*platform_, form, client); }

 private:
  std::unique_ptr<TPlatform> platform_;
  TPlatformDesktop desktop_;  // before the platform goes
};
