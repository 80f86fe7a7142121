// SPDX-License-Identifier: MIT
// The real program's error box on a private X server, with and without a window manager, as
// a user meets it: it takes the keyboard, stays whole on a screen that shrinks under it,
// and neither another client's flood nor its destruction by another program costs more
// than it should.
#include "error_box.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "spots_window.h"

// After gtest, whose names Xlib's macros would take.
#include <X11/Xlib.h>

namespace {

constexpr std::uint32_t kRed = 0xFF0000, kBlack = 0;
// The top of the panel's "1", which turns red when the red channel is off.
constexpr int kDigitOneX = 5, kDigitOneY = 6;

// The resident memory of a process, in kB.
long RssKb(pid_t pid) {
  const std::string status = ReadFile("/proc/" + std::to_string(pid) + "/status");
  const std::size_t at = status.find("VmRSS:");
  return at == std::string::npos ? -1 : std::stol(status.substr(at + 6));
}

class SpotsErrorBox : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(x.Ok()) << "no Xvfb";
    // Under the address sanitizer, what is freed is kept aside a while to catch its use: no
    // memory of a flood's events would then be given back to be used again.
    window = std::make_unique<SpotsWindow>(
        x, ::testing::UnitTest::GetInstance()->current_test_info()->name(),
        std::vector<std::string>{"ASAN_OPTIONS=allocator_may_return_null=1:quarantine_size_mb=0:"
                                 "thread_local_quarantine_size_kb=0"});
    ASSERT_TRUE(window->WaitForPanel()) << "no panel; stderr: " << window->Errors();
  }
  // A size with no picture: the box comes up over the main window.
  void OpenBox() {
    ResizeMainWindow(x, 32767, 32767);
    box = WaitForBox(x);
    ASSERT_NE(box, 0u) << "no box; stderr: " << window->Errors();
  }
  // Whether the box lies whole on a screen of this size.
  ::testing::AssertionResult Whole(int width, int height) {
    const BoxGeometry g = GeometryOf(x, box);
    if (g.width > 0 && g.left >= 0 && g.top >= 0 && g.left + g.width <= width &&
        g.top + g.height <= height)
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "at " << g.left << "," << g.top << ", " << g.width << " by " << g.height
           << ", on a screen of " << width << " by " << height;
  }
  bool SetScreen(int width, int height) {
    x.Run("xrandr --fb " + std::to_string(width) + "x" + std::to_string(height));
    return x.Run("xdotool getdisplaygeometry") ==
           std::to_string(width) + " " + std::to_string(height) + "\n";
  }

  XSession x{1024, 768};
  std::unique_ptr<SpotsWindow> window;
  unsigned long box = 0;
};

// Without a window manager nothing gives the box the keyboard: it takes it, so that Escape
// closes it with the pointer over the main window, and hands it back on closing.
TEST_F(SpotsErrorBox, TakesTheKeyboardAndHandsItBack) {
  ASSERT_NO_FATAL_FAILURE(OpenBox());
  const BoxGeometry g = GeometryOf(x, box);
  ASSERT_TRUE(g.left > 60 || g.top > 60) << "the box is not over the point";
  ASSERT_EQ(x.Xdotool("mousemove 30 30"), 0);
  ASSERT_TRUE(WaitUntil(
      [&] {
        x.Xdotool("key Escape");
        return WaitForNoBox(x);
      },
      10000))
      << "Escape reached no box; stderr: " << window->Errors();
  RestoreMainWindow(x);
  ASSERT_EQ(x.Xdotool("mousemove 500 500 key 1"), 0);
  EXPECT_TRUE(x.WaitForPixel(kDigitOneX, kDigitOneY, kRed)) << "the main window has keys again";
  EXPECT_TRUE(window->Process().Running()) << window->Errors();
}

// The screen shrinks under the box (RandR), to less than the box: the box moves, and lays
// itself out anew, to stay whole on it. OK still closes it.
TEST_F(SpotsErrorBox, StaysWholeOnAScreenShrunkUnderIt) {
  ASSERT_NO_FATAL_FAILURE(OpenBox());
  for (auto [width, height] : {std::pair{640, 480}, {320, 240}}) {
    ASSERT_TRUE(SetScreen(width, height)) << width << " by " << height;
    EXPECT_TRUE(WaitUntil([&] { return static_cast<bool>(Whole(width, height)); }, 5000))
        << Whole(width, height);
  }
  const BoxGeometry g = GeometryOf(x, box);
  // OK is centred at the bottom, 16 pixels above the edge and 23 high.
  ASSERT_EQ(
      x.Xdotool("mousemove --window " + std::to_string(box) + " " + std::to_string(g.width / 2) +
                " " + std::to_string(g.height - 16 - 11) + " click 1"),
      0);
  EXPECT_TRUE(WaitForNoBox(x)) << "OK closes it, at " << g.left << "," << g.top << ", " << g.width
                               << " by " << g.height;
  ASSERT_TRUE(SetScreen(1024, 768));
  EXPECT_TRUE(window->Process().Running()) << window->Errors();
}

// Another client floods the main window with messages of a type it does not know while the
// box is up: they cost no memory beyond the moment, as none of them is kept.
TEST_F(SpotsErrorBox, AFloodOfAnotherClientsMessagesCostsBoundedMemory) {
  ASSERT_NO_FATAL_FAILURE(OpenBox());
  const long before = RssKb(window->Process().Pid());
  ASSERT_GT(before, 0);
  Display* other = XOpenDisplay(x.Name().c_str());
  ASSERT_NE(other, nullptr);
  const unsigned long main = std::stoul(x.Run("xdotool search --name Form1 | head -n 1"));
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = main;
  e.xclient.message_type = XInternAtom(other, "SPOTS_TEST_UNKNOWN", False);
  e.xclient.format = 32;
  for (int i = 0; i < 500'000; ++i) {
    e.xclient.data.l[0] = i;
    XSendEvent(other, main, False, NoEventMask, &e);
    // In rounds, so that the flood is in the program's hands, not the server's.
    if (i % 20'000 == 0) XSync(other, False);
  }
  XSync(other, False);
  XCloseDisplay(other);
  // The box's Escape comes after all of them: once it has closed, all have been read.
  ASSERT_TRUE(WaitUntil(
      [&] {
        x.Xdotool("windowfocus " + std::to_string(box) + " key Escape");
        return WaitForNoBox(x);
      },
      30000));
  const long after = RssKb(window->Process().Pid());
  EXPECT_LT(after - before, 16 * 1024) << before << " kB before, " << after << " kB after";
  RestoreMainWindow(x);
  ASSERT_EQ(x.Xdotool("mousemove 500 500 key 1"), 0);
  EXPECT_TRUE(x.WaitForPixel(kDigitOneX, kDigitOneY, kRed)) << "and it goes on";
}

// Another program destroys the box as soon as it is made, before the program has drawn on
// it: it is closed as by its OK, and what the program still sent it is refused quietly:
// stderr holds the error's one line and nothing more.
TEST_F(SpotsErrorBox, DestroyedByAnotherProgramLeavesStderrQuiet) {
  Display* other = XOpenDisplay(x.Name().c_str());
  ASSERT_NE(other, nullptr);
  const Window root = DefaultRootWindow(other);
  XSelectInput(other, root, SubstructureNotifyMask);
  XSync(other, False);
  ResizeMainWindow(x, 32767, 32767);
  bool destroyed = false;
  WaitUntil(
      [&] {
        while (!destroyed && XPending(other) > 0) {
          XEvent e;
          XNextEvent(other, &e);
          if (e.type == CreateNotify && e.xcreatewindow.parent == root) {
            XDestroyWindow(other, e.xcreatewindow.window);
            XSync(other, False);
            destroyed = true;
          }
        }
        return destroyed;
      },
      5000);
  XCloseDisplay(other);
  ASSERT_TRUE(destroyed) << "no box was made";
  RestoreMainWindow(x);
  ASSERT_EQ(x.Xdotool("mousemove 500 500 key 1"), 0);
  ASSERT_TRUE(x.WaitForPixel(kDigitOneX, kDigitOneY, kRed)) << "input is taken again";
  EXPECT_EQ(window->ErrorLines().size(), 1u) << window->Errors();
  EXPECT_TRUE(window->Process().Running()) << window->Errors();
}

}  // namespace
