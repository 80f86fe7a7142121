// SPDX-License-Identifier: MIT
// The shared loop against a scripted platform: events come at set times, each costs a set
// time to take, and the platform records what the loop asked of it and when.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "platform/loop.h"
#include "ui/sysutils.h"
#include "ui/virtual_keys.h"

namespace {

// Runs RunWindowLoop on simulated time and checks when it shows frames, delivers events, runs
// timers and gives picture memory. ScriptedPlatform holds a queue of arrivals and a clock that
// moves only in Wait and, by the cost of an event, in Next, so times are exact and nothing really
// waits. LoopRun builds form, client and platform and runs the loop inside its constructor; a test
// then reads what they recorded. A script must list its arrivals in time order, since only the
// front one is looked at.
struct Arrival {
  std::uint64_t at;
  TWindowEvent event;
};

class ScriptedPlatform : public TPlatform {
 public:
  explicit ScriptedPlatform(std::vector<Arrival> script, std::uint64_t cost_ms = 0)
      : script_(script.begin(), script.end()), cost_ms_(cost_ms) {}

  TPixelSize Open(TForm& form) override {
    form_ = &form;
    return {640, 480};
  }
  void AttachPicture(TPixelSize size) override {
    // Counted before the size is checked, so a refused size counts as an attempt too.
    ++attaches;
    if (size.Width > kTooLarge) {
      form_->Image().Resize(0, 0);
      throw Exception("no picture of that size");
    }
    form_->Image().Resize(size.Width, size.Height);
    // Memory is to be given only up to the area of a 3840 by 2160 picture; 3841 by 2160 is one
    // column over and leaves this false.
    to_give_ = size.Width * size.Height <= kGivenAtOnceAtMost;
  }
  TPoint Origin() override { return {}; }
  bool Next(TWindowEvent& event) override {
    // False means that nothing is due yet, not that the script has ended.
    if (script_.empty() || script_.front().at > now) return false;
    event = script_.front().event;
    script_.pop_front();
    log.push_back(Kind(event));
    // The cost is charged as the event is taken, so arrivals that fall within that time are due at
    // the following call.
    now += cost_ms_;
    return true;
  }
  bool Wait(int ms) override {
    const std::uint64_t until = ms < 0 ? UINT64_MAX : now + static_cast<std::uint64_t>(ms);
    if (script_.empty() || script_.front().at > until) {
      // A wait without end that no arrival can end fails and leaves the clock alone; a timed one
      // runs out and moves the clock to its deadline. Both return false, so the caller has to tell
      // them apart by the time it asked for.
      if (ms < 0) return false;
      now = until;
      return false;
    }
    // The front arrival may be overdue after a costly event; the maximum keeps the clock from
    // going back.
    now = std::max(now, script_.front().at);
    return true;
  }
  void Show(const TChanges&) override {
    shows.push_back(now);
    log.push_back("show");
  }
  // Zero stands for no timer, so none can be due at 0, and the list must be ascending because only
  // its front is read.
  std::uint64_t TimerDue() override { return timers.empty() ? 0 : timers.front(); }
  void RunTimer() override {
    timers_run.push_back(now);
    // Needs a timer left in the list; removing the front makes the next one due.
    timers.erase(timers.begin());
  }
  bool PictureToPrefault() override { return to_give_; }
  void PrefaultPicture() override {
    to_give_ = false;
    given.push_back(now);
  }
  std::uint64_t NowMs() override { return now; }

  static constexpr int kTooLarge = 10000;
  static constexpr int kGivenAtOnceAtMost = 3840 * 2160;
  std::uint64_t now = 0;
  std::vector<std::uint64_t> shows, given;
  std::vector<std::uint64_t> timers, timers_run;  // the platform's timer: due, and run
  std::vector<std::string> log;                   // the events taken and the shows, in order
  int attaches = 0;

 private:
  static std::string Kind(const TWindowEvent& e) {
    switch (e.kind) {
      case TWindowEvent::MouseDown:
        return "down";
      case TWindowEvent::Resize:
        return "resize";
      case TWindowEvent::Close:
        return "close";
      case TWindowEvent::KeyDown:
        return "key";
      default:
        return "other";
    }
  }

  std::deque<Arrival> script_;
  std::uint64_t cost_ms_;
  TForm* form_ = nullptr;
  bool to_give_ = false;
};

class Client : public TWindowClient {
 public:
  explicit Client(TForm& form) : form_(form) {}
  void Deliver(const TWindowEvent& event) override { form_.Event(event); }
  void ShowCurrentError() override { ++errors; }
  int errors = 0;

 private:
  TForm& form_;
};

TWindowEvent Click() {
  return {.kind = TWindowEvent::MouseDown, .x = 10, .y = 10};
}
// A resize carries the width in x and the height in y.
TWindowEvent Size(int width, int height) {
  return {.kind = TWindowEvent::Resize, .x = width, .y = height};
}
TWindowEvent Key(std::uint16_t key, TShiftState shift) {
  return {.kind = TWindowEvent::KeyDown, .shift = shift, .key = key};
}
TWindowEvent Close() {
  return {.kind = TWindowEvent::Close};
}

TFormProperties Properties() {
  TFormProperties p;
  p.ClientWidth = 640;
  p.ClientHeight = 480;
  return p;
}

// Members are built in the order declared: the form before the client that refers to it, and the
// platform last, so that it is gone before the form it points to.
struct LoopRun {
  explicit LoopRun(std::vector<Arrival> script, std::uint64_t cost_ms = 0,
                   std::vector<std::uint64_t> timers = {})
      : platform(std::move(script), cost_ms) {
    // Timers and key handler have to be in place here, because RunWindowLoop returns only when the
    // run is over.
    platform.timers = std::move(timers);
    form.OnKeyDown = [this](TObject*, std::uint16_t& key, TShiftState) { keys.push_back(key); };
    RunWindowLoop(platform, form, client);
  }
  std::vector<std::uint16_t> keys;  // the form's, in order
  TForm form{Properties()};
  Client client{form};
  ScriptedPlatform platform;
};

TEST(WindowLoop, HandlesAWholeBacklogBeforeOneShow) {
  std::vector<Arrival> script;
  for (int i = 0; i < 100; ++i) script.push_back({100, Click()});
  script.push_back({500, Close()});
  LoopRun run(script);
  const auto& log = run.platform.log;
  ASSERT_EQ(log.front(), "show") << "the first frame";
  EXPECT_EQ(std::count(log.begin(), log.end(), "show"), 3) << "first frame, backlog, close";
  // Entry 0 is the first frame and entries 1 to 100 are the clicks.
  EXPECT_EQ(log[101], "show") << "after the hundredth click, not before";
}

TEST(WindowLoop, ShowsAFloodAtLeastEvery50Ms) {
  std::vector<Arrival> script;
  for (int i = 0; i < 1000; ++i) script.push_back({100, Click()});  // 1 ms each to take
  script.push_back({100, Close()});
  LoopRun run(script, 1);
  const auto& shows = run.platform.shows;
  // A thousand clicks at 1 ms each fill 1000 ms, which at one show every 50 ms gives at least 20.
  ASSERT_GE(shows.size(), 20u);
  // Starts at 2 because the gap before show 1 includes the idle time from the first frame at 0 to
  // the flood at 100.
  for (std::size_t i = 2; i < shows.size(); ++i)
    EXPECT_LE(shows[i] - shows[i - 1], loop_times::ShowAtLeastEveryMs) << "show " << i;
}

TEST(WindowLoop, ShowsANewSizeAgainAQuarterSecondAndASecondAfterItCame) {
  LoopRun run({{100, Size(800, 600)}, {5000, Close()}});
  // The size comes at 100, hence 100 + 250 and 100 + 1000; 0 is the first frame and 5000 the
  // close.
  EXPECT_EQ(run.platform.shows, (std::vector<std::uint64_t>{0, 100, 350, 1100, 5000}));
}

std::vector<Arrival> Flood(int clicks, std::uint64_t at) {
  std::vector<Arrival> script(static_cast<std::size_t>(clicks), Arrival{at, Click()});
  script.push_back({1000, Close()});
  return script;
}

// The text in why becomes part of the test's name, so it must be unique and hold only letters,
// digits or underscores.
struct MemoryCase {
  const char* why;
  std::vector<Arrival> script;
  std::vector<std::uint64_t> given;
  std::uint64_t cost_ms = 0;  // to take each event
};

class WindowLoopMemory : public ::testing::TestWithParam<MemoryCase> {};

TEST_P(WindowLoopMemory, IsGivenAtTheFirstIdleMoment20MsAfterTheFirstFrame) {
  LoopRun run(GetParam().script, GetParam().cost_ms);
  EXPECT_EQ(run.platform.given, GetParam().given);
}

// An idle loop gives the memory at 20. Fifty clicks from 5 on, at 1 ms each, keep it busy past
// that until 55. A new size at 100 starts the 20 ms again, hence 120, unless its picture is too
// large to be given at once.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowLoopMemory,
    ::testing::Values(
        MemoryCase{"Idle", {{1000, Close()}}, {20}},
        MemoryCase{"AfterABusyStretch", Flood(50, 5), {55}, 1},
        MemoryCase{"AgainForANewSize", {{100, Size(800, 600)}, {1000, Close()}}, {20, 120}},
        MemoryCase{"NotBeyondA4KScreen", {{100, Size(3841, 2160)}, {1000, Close()}}, {20}}),
    [](const auto& info) { return std::string(info.param.why); });

TEST(WindowLoop, ReportsASizeWithoutAPictureOnceUntilASizeFitsAgain) {
  LoopRun run({{100, Size(20000, 20000)},
               {200, Size(30000, 30000)},
               {300, Size(800, 600)},
               {400, Size(20000, 20000)},
               {1000, Close()}});
  // The sizes at 100 and 400 are reported; the one at 200 follows a failure and stays silent, and
  // the fit at 300 ends that silence. The attaches are the one at the start and one for each of
  // the four sizes.
  EXPECT_EQ(run.client.errors, 2);
  EXPECT_EQ(run.platform.attaches, 5);
}

// Alt+F4 closes the window as the window manager's close does, once the form has had the
// key; F4 alone, or Alt with another key, does not.
TEST(WindowLoop, AltF4ClosesAfterItsKeyIsDelivered) {
  // With no close in the script, a loop that missed Alt+F4 would take the click and then fail in
  // its wait without end. Shift held as well does not stop the closing.
  LoopRun run({{10, Key(VK_F4, 0)},
               {20, Key('4', ssAlt)},
               {30, Key(VK_F4, ssAlt | ssShift)},
               {40, Click()}});
  EXPECT_EQ(run.keys, (std::vector<std::uint16_t>{VK_F4, '4', VK_F4}));
  EXPECT_TRUE(run.form.Closed());
  EXPECT_EQ(run.platform.log.back(), "show") << "closed at the key: the click after it waits";
}

// The platform's timer is kept in the loop's one wait: each runs at its time, also while no
// event comes and the loop would otherwise wait without end.
TEST(WindowLoop, RunsThePlatformsTimerAtItsTimeInTheOneWait) {
  // 30 and 60 come before any event, 100 together with the click, and 300 between the click and
  // the close.
  LoopRun run({{100, Click()}, {500, Close()}}, 0, {30, 60, 100, 300});
  EXPECT_EQ(run.platform.timers_run, (std::vector<std::uint64_t>{30, 60, 100, 300}));
}

TEST(WindowLoop, WithoutAPictureAtStartNothingRuns) {
  TForm form{Properties()};
  Client client{form};
  struct Refusing : ScriptedPlatform {
    using ScriptedPlatform::ScriptedPlatform;
    void AttachPicture(TPixelSize) override { throw Exception("no picture"); }
  } refusing(std::vector<Arrival>{});
  EXPECT_THROW(RunWindowLoop(refusing, form, client), Exception);
  EXPECT_TRUE(refusing.shows.empty());
}

TEST(WindowLoop, ALostWindowSystemEndsTheLoop) {
  TForm form{Properties()};
  Client client{form};
  ScriptedPlatform silent(
      std::vector<Arrival>{});  // nothing more comes, and waiting without end fails
  // A timed wait that runs out returns false too and must not end the loop; only the wait without
  // end counts as a loss.
  EXPECT_THROW(RunWindowLoop(silent, form, client), Exception);
}

}  // namespace
