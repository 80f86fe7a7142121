// SPDX-License-Identifier: MIT
// The error box's rules, the same on every platform: what the main window keeps of its
// events while a box is up, and the desktop that opens a box at a time.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/time.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "platform/event_queue.h"
#include "platform/linux/poll_wait.h"
#include "platform/platform_desktop.h"
#include "platform/steady_clock.h"
#include "ui/message_box.h"
#include "ui/virtual_keys.h"

namespace {

TWindowEvent Down(int x) {
  return {.kind = TWindowEvent::MouseDown, .x = x};
}
TWindowEvent Up(int x) {
  return {.kind = TWindowEvent::MouseUp, .x = x};
}
TWindowEvent Key(std::uint16_t key) {
  return {.kind = TWindowEvent::KeyDown, .key = key};
}
TWindowEvent Size(int width) {
  return {.kind = TWindowEvent::Resize, .x = width, .y = 100};
}
TWindowEvent Moved(int x) {
  return {.kind = TWindowEvent::Move, .x = x};
}
constexpr TWindowEvent kPaint{.kind = TWindowEvent::Paint};
constexpr TWindowEvent kClose{.kind = TWindowEvent::Close};

// The queue's rules: a backlog of sizes drawn once; under a box, nothing of input.
struct QueueCase {
  const char* why;
  bool held;
  std::vector<TWindowEvent> pushed, kept;
};

std::vector<TWindowEvent> Drained(TEventQueue& q) {
  std::vector<TWindowEvent> out;
  for (TWindowEvent e; q.Pop(e);) out.push_back(e);
  return out;
}

TEST(EventQueue, KeepsWhatMattersOnceTheBoxHasGone) {
  const QueueCase cases[] = {
      {"WithoutABoxEverythingInOrder",
       false,
       {Down(1), Up(1), Key('1'), Size(10), kPaint, kClose, kClose},
       {Down(1), Up(1), Key('1'), Size(10), kPaint, kClose, kClose}},
      {"WithoutABoxASizeReplacesTheOneWaitingInItsPlace",
       false,
       {Size(10), kPaint, Down(1), Size(20), kPaint, Up(1), Size(10), kPaint},
       {Size(10), kPaint, Down(1), Up(1)}},
      {"WithoutABoxAPaintBeforeAnySizeIsKept", false, {kPaint, kPaint}, {kPaint, kPaint}},
      {"WithoutABoxAPaintAfterTheSizeOnce",
       false,
       {Size(10), Size(20), kPaint},
       {Size(20), kPaint}},
      {"UnderABoxInputIsDropped", true, {Down(1), Up(1), Key(VK_ESCAPE), Key(VK_F4)}, {}},
      {"UnderABoxTheNewestSizeAndPositionInTheirPlace",
       true,
       {Size(10), kPaint, Moved(5), Size(20), kPaint, Moved(6)},
       {Size(20), kPaint, Moved(6)}},
      {"UnderABoxOneClose", true, {kClose, Down(1), kClose, kClose}, {kClose}},
  };
  for (const QueueCase& c : cases) {
    TEventQueue q;
    q.Hold(c.held);
    for (const TWindowEvent& e : c.pushed) q.Push(e);
    EXPECT_EQ(Drained(q), c.kept) << c.why;
  }
}

// What came before the box stays, in order; what comes under it adds at most one of each
// kind that is no input, however much another client sends.
TEST(EventQueue, UnderABoxStaysBoundedWhateverComes) {
  TEventQueue q;
  q.Push(Down(1));
  q.Push(Size(10));
  q.Hold(true);
  for (int i = 0; i < 1'000'000; ++i) {
    q.Push(i % 3 == 0 ? Size(i) : i % 3 == 1 ? Moved(i) : kPaint);
    q.Push(Key('1'));
    q.Push(kClose);
  }
  EXPECT_LE(q.Size(), 5u);
  q.Hold(false);
  q.Push(Up(2));
  EXPECT_EQ(Drained(q), (std::vector<TWindowEvent>{Down(1), Size(999'999), kClose, Moved(999'997),
                                                   kPaint, Up(2)}))
      << "each kept where it first came";
}

// A platform whose box platform runs a script of its own: the box closes at its first
// event, Escape, after `during` ran.
class BoxingPlatform : public TPlatform {
 public:
  class Box : public TPlatform {
   public:
    explicit Box(BoxingPlatform& main) : main_(main) { ++main_.boxes_open; }
    ~Box() override { --main_.boxes_open; }
    TPixelSize Open(TForm& form) override {
      form_ = &form;
      return {form.Properties.ClientWidth, form.Properties.ClientHeight};
    }
    void AttachPicture(TPixelSize size) override { form_->Image().Resize(size.Width, size.Height); }
    TPoint Origin() override { return {}; }
    bool Next(TWindowEvent& event) override {
      if (taken_) return false;
      taken_ = true;
      if (main_.during) main_.during();
      event = Key(VK_ESCAPE);
      return true;
    }
    bool Wait(int) override { return false; }
    void Show(const TChanges&) override {}

   private:
    BoxingPlatform& main_;
    TForm* form_ = nullptr;
    bool taken_ = false;
  };

  TPixelSize Open(TForm&) override { return {}; }
  void AttachPicture(TPixelSize) override {}
  TPoint Origin() override { return {}; }
  bool Next(TWindowEvent&) override { return false; }
  bool Wait(int) override { return false; }
  void Show(const TChanges&) override {}
  std::unique_ptr<TPlatform> OpenBox(TMessageBox& box) override {
    texts.push_back(box.Lines().front());
    if (!boxes) return nullptr;
    return std::make_unique<Box>(*this);
  }

  bool boxes = true;  // whether a box can be had
  int boxes_open = 0;
  std::vector<std::string> texts;  // of the boxes asked for
  std::function<void()> during;    // while a box is up
};

TEST(PlatformDesktop, ShowsOneBoxAtATimeAndGoesOnWithoutOne) {
  BoxingPlatform platform;
  TPlatformDesktop desktop(platform);
  EXPECT_EQ(&Desktop(), &desktop) << "installed while it lives";
  int opened_during = -1;
  platform.during = [&] {
    // An error while the box is up has its line on stderr only.
    Desktop().ShowError("spots", "second");
    opened_during = platform.boxes_open;
  };
  Desktop().ShowError("spots", "first");
  EXPECT_EQ(platform.texts, std::vector<std::string>{"first"}) << "the second asked for none";
  EXPECT_EQ(opened_during, 1);
  EXPECT_EQ(platform.boxes_open, 0) << "closed by its Escape";
  platform.during = nullptr;
  Desktop().ShowError("spots", "third");
  EXPECT_EQ(platform.texts.back(), "third") << "one at a time, not one at all";
  platform.boxes = false;
  Desktop().ShowError("spots", "fourth");  // no box to be had: the line alone, and on
  EXPECT_EQ(platform.texts.back(), "fourth");
}

TEST(PlatformDesktop, PutsBackTheDesktopBeforeWhenItGoes) {
  TDesktop* before = &Desktop();
  {
    BoxingPlatform platform;
    TPlatformDesktop desktop(platform);
  }
  EXPECT_EQ(&Desktop(), before);
}

void Interrupted(int) {}

// A signal the program handles (a child's end) neither ends a wait early nor reads as a
// failure: the time left is waited for.
TEST(PollWait, WaitsThroughSignalsForTheTimeLeft) {
  struct sigaction handler {};
  handler.sa_handler = Interrupted;  // no SA_RESTART: poll returns EINTR
  struct sigaction before {};
  ASSERT_EQ(sigaction(SIGALRM, &handler, &before), 0);
  const itimerval every{.it_interval = {0, 20'000}, .it_value = {0, 20'000}};
  ASSERT_EQ(setitimer(ITIMER_REAL, &every, nullptr), 0);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pollfd in{.fd = fds[0], .events = POLLIN, .revents = 0};
  const std::uint64_t started = SteadyMs();
  const int ready = PollWait(&in, 1, 200);
  const std::uint64_t waited = SteadyMs() - started;
  const itimerval off{};
  setitimer(ITIMER_REAL, &off, nullptr);
  sigaction(SIGALRM, &before, nullptr);
  close(fds[0]);
  close(fds[1]);
  EXPECT_EQ(ready, 0) << "the time ran out";
  EXPECT_GE(waited, 200u);
}

}  // namespace
