// SPDX-License-Identifier: MIT
#include "platform/loop.h"

#include <algorithm>
#include <iterator>

#include "ui/sysutils.h"
#include "ui/virtual_keys.h"

namespace {

class WindowLoop {
 public:
  WindowLoop(TPlatform& platform, TForm& form, TWindowClient& client)
      : platform_(platform), form_(form), client_(client) {}

  void Run();

 private:
  bool Due(std::uint64_t at) const { return at != 0 && platform_.NowMs() >= at; }
  std::uint64_t PrefaultDue() {
    return platform_.PictureToPrefault() ? platform_.NowMs() + loop_times::PrefaultAfterMs : 0;
  }
  void DeliverSize() {
    client_.Deliver(
        {.kind = TWindowEvent::Resize, .x = form_.Image().Width(), .y = form_.Image().Height()});
  }
  void Handle(const TWindowEvent& event);
  void Show() { platform_.Show(form_.Canvas->TakeChanged()); }
  bool IdleWork();
  int WaitMs() const;

  TPlatform& platform_;
  TForm& form_;
  TWindowClient& client_;
  std::uint64_t prefault_at_ = 0;
  // A size without a picture (a window grown beyond memory) is reported once, and the form
  // goes without a picture until a size fits again.
  bool without_picture_ = false;
  std::uint64_t show_again_at_ = 0;
  std::size_t shown_again_ = std::size(loop_times::ShowAgainAfterMs);
};

void WindowLoop::Run() {
  const TPixelSize size = platform_.Open(form_);
  // Without a picture at start there is nothing to show: that ends the program.
  platform_.AttachPicture(size);
  DeliverSize();
  client_.Deliver({.kind = TWindowEvent::Paint});
  const TPoint origin = platform_.Origin();
  client_.Deliver({.kind = TWindowEvent::Move, .x = origin.X, .y = origin.Y});
  Show();
  prefault_at_ = PrefaultDue();

  TWindowEvent event;
  while (!form_.Closed()) {
    const std::uint64_t started = platform_.NowMs();
    if (!platform_.Next(event)) {
      // Nothing has come: what is due is done now, else the wait lasts until it is.
      if (IdleWork()) continue;
      const int wait = WaitMs();
      if (!platform_.Wait(wait) && wait < 0) throw Exception("lost the window system");
      continue;
    }
    Handle(event);
    // What is queued behind it is handled before the picture is shown: a backlog is shown
    // once, not after every event, and a flood at least every so often.
    while (!form_.Closed() && platform_.NowMs() - started < loop_times::ShowAtLeastEveryMs &&
           platform_.Next(event))
      Handle(event);
    Show();
  }
}

void WindowLoop::Handle(const TWindowEvent& event) {
  if (event.kind != TWindowEvent::Resize) {
    client_.Deliver(event);
    // Alt+F4 closes the window, as the window manager's close does, once the form has had
    // its key.
    if (event.kind == TWindowEvent::KeyDown && event.key == VK_F4 && (event.shift & ssAlt) != 0 &&
        !form_.Closed())
      client_.Deliver({.kind = TWindowEvent::Close});
    return;
  }
  try {
    platform_.AttachPicture({event.x, event.y});
  } catch (const Exception&) {
    if (!without_picture_) client_.ShowCurrentError();
    without_picture_ = true;
    return;
  }
  without_picture_ = false;
  form_.Canvas->MarkDrawnChanged();
  DeliverSize();
  shown_again_ = 0;
  show_again_at_ = platform_.NowMs() + loop_times::ShowAgainAfterMs[0];
  prefault_at_ = PrefaultDue();
}

bool WindowLoop::IdleWork() {
  bool done = false;
  if (Due(platform_.TimerDue())) {
    platform_.RunTimer();
    done = true;
  }
  if (Due(prefault_at_)) {
    prefault_at_ = 0;
    platform_.PrefaultPicture();
    done = true;
  }
  if (Due(show_again_at_)) {
    done = true;
    // Each later time counts from the size's coming, not from the show before.
    const std::uint64_t came = show_again_at_ - loop_times::ShowAgainAfterMs[shown_again_];
    show_again_at_ = ++shown_again_ < std::size(loop_times::ShowAgainAfterMs)
                         ? came + loop_times::ShowAgainAfterMs[shown_again_]
                         : 0;
    form_.Canvas->MarkDrawnChanged();
    Show();
  }
  return done;
}

int WindowLoop::WaitMs() const {
  int wait = -1;
  const std::uint64_t now = platform_.NowMs();
  for (std::uint64_t at : {platform_.TimerDue(), prefault_at_, show_again_at_})
    if (at != 0) {
      const int until =
          at > now ? static_cast<int>(std::min<std::uint64_t>(at - now, 1u << 30)) : 0;
      wait = wait < 0 ? until : std::min(wait, until);
    }
  return wait;
}

}  // namespace

void RunWindowLoop(TPlatform& platform, TForm& form, TWindowClient& client) {
  WindowLoop(platform, form, client).Run();
}

void RunMessageBox(TPlatform& platform, TForm& box) {
  // The box's own handlers: nothing of it escapes them.
  class BoxClient : public TWindowClient {
   public:
    explicit BoxClient(TForm& form) : form_(form) {}
    void Deliver(const TWindowEvent& event) override { form_.Event(event); }
    void ShowCurrentError() override {}

   private:
    TForm& form_;
  } client(box);
  RunWindowLoop(platform, box, client);
}
