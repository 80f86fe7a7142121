// SPDX-License-Identifier: MIT
// The Wayland platform on libwayland-client: the main window and an error box over it, each
// a TPlatform over the one backend (wayland_backend.h), and the desktop's services.
#include <memory>

#include "platform/bell.h"
#include "platform/platform.h"
#include "platform/steady_clock.h"
#include "platform/wayland/wayland_backend.h"
#include "ui/message_box.h"

namespace {

void AttachTo(TWaylandToplevel& w, TPixelSize size) {
  w.picture->Attach(w.form->Image(), size.Width, size.Height);
  w.scale_due = true;
}

// The timer: the keymap's compiling, due once the first frame is out; the key repeat, which
// acts on the window with the keyboard's focus.
std::uint64_t BackendTimerDue(const TWaylandBackend& b) {
  if (b.keymap_text && b.cursor_tried) return 1;
  return b.keyboard_focus != nullptr ? b.repeat.Due() : 0;
}
void RunBackendTimer(TWaylandBackend& b) {
  CompileKeymap(b);
  TakeRepeat(b);
}

// The error box over the main window, while it is up: a toplevel of its own, the main
// window its parent, placed by the compositor.
class WaylandBox : public TPlatform {
 public:
  explicit WaylandBox(TWaylandBackend& b) : b_(b) {
    w_.b = &b_;
    b_.box = &w_;
    b_.main.pending.Hold(true);
  }
  ~WaylandBox() override {
    ForgetFocus(b_, w_);
    CloseToplevel(w_);
    b_.box = nullptr;
    b_.main.pending.Hold(false);
    Flush(b_);
  }

  TPixelSize Open(TForm& form) override {
    w_.fixed_size = true;
    OpenToplevel(b_, w_, form, &b_.main);
    return {w_.width, w_.height};
  }
  void AttachPicture(TPixelSize size) override { AttachTo(w_, size); }
  TPoint Origin() override { return {}; }
  bool Next(TWindowEvent& event) override { return NextFor(b_, w_, event); }
  bool Wait(int ms) override { return Read(b_, ms); }
  void Show(const TChanges& changes) override { ShowOnToplevel(b_, w_, changes); }
  std::uint64_t TimerDue() override { return BackendTimerDue(b_); }
  void RunTimer() override { RunBackendTimer(b_); }

 private:
  TWaylandBackend& b_;
  TWaylandToplevel w_;
};

class WaylandPlatform : public TPlatform {
 public:
  WaylandPlatform() { ConnectBackend(b_); }
  ~WaylandPlatform() override {
    CloseToplevel(b_.main);
    DisconnectBackend(b_);
  }

  TPixelSize Open(TForm& form) override {
    OpenToplevel(b_, b_.main, form, nullptr);
    return {b_.main.width, b_.main.height};
  }
  void AttachPicture(TPixelSize size) override { AttachTo(b_.main, size); }
  TPoint Origin() override { return {}; }
  bool Next(TWindowEvent& event) override { return NextFor(b_, b_.main, event); }
  bool Wait(int ms) override { return Read(b_, ms); }
  void Show(const TChanges& changes) override { ShowOnToplevel(b_, b_.main, changes); }
  std::uint64_t TimerDue() override { return BackendTimerDue(b_); }
  void RunTimer() override { RunBackendTimer(b_); }
  bool PictureToPrefault() override {
    return b_.main.picture != nullptr && b_.main.picture->PagesToPrefault();
  }
  void PrefaultPicture() override { b_.main.picture->Prefault(); }

  // Wayland has no bell: the sound theme's, else the terminal's.
  void Bell() override {
    RingBell({.SoundTheme = [this] { return b_.theme_bell.Ring(); },
              .WindowSystem = {},
              .Terminal = RingTerminalBell});
  }
  // Wayland tells no client where the pointer is on the screen: where it was last seen
  // over the main window, whose origin counts as the screen's.
  TPoint CursorPos() override {
    const TWaylandToplevel& w = b_.main;
    return {DevicePixel(w.pointer.x, w.scale120), DevicePixel(w.pointer.y, w.scale120)};
  }
  // The box is drawn at the main window's scale rounded up to a whole one, within the main
  // window's size, over which the compositor places it.
  std::unique_ptr<TPlatform> OpenBox(TMessageBox& box) override {
    if (b_.box != nullptr || b_.main.surface == nullptr) return nullptr;
    box.Fit(WholeScale(b_.main), b_.main.width, b_.main.height);
    return std::make_unique<WaylandBox>(b_);
  }

 private:
  TWaylandBackend b_;
};

}  // namespace

std::unique_ptr<TPlatform> OpenWaylandPlatform() {
  return std::make_unique<WaylandPlatform>();
}
