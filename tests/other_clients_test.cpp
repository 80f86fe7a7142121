// SPDX-License-Identifier: MIT
// The real program among other clients of its X display, which may send its window any
// message they like: none of them crashes it, resizes it, or keeps it busy.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <sstream>
#include <string>
#include <thread>

#include "spots_window.h"

// After gtest, whose names Xlib's macros would take.
#include <X11/Xlib.h>

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000, kRed = 0xFF0000;
// The top of the panel's "2", which turns red when the green channel is off.
constexpr int kDigitTwoX = 15, kDigitTwoY = 6;

class SpotsAmongOtherClients : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(x.Ok()) << "no Xvfb";
    window = std::make_unique<SpotsWindow>(
        x, ::testing::UnitTest::GetInstance()->current_test_info()->name());
    ASSERT_TRUE(window->WaitForPanel()) << "no panel; stderr: " << window->Errors();
    spots_window = std::stoul(x.Run("xdotool search --name Form1 | head -n 1"));
    other = XOpenDisplay(x.Name().c_str());
    ASSERT_NE(other, nullptr);
  }
  void TearDown() override {
    if (other != nullptr) XCloseDisplay(other);
  }
  // Sent by another client, as XSendEvent marks it.
  void Send(XEvent e, long mask) { XSendEvent(other, spots_window, False, mask, &e); }
  void Message(const char* type, long l0, long l1, long l2, long l3, long l4) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = spots_window;
    e.xclient.message_type = XInternAtom(other, type, False);
    e.xclient.format = 32;
    const long data[] = {l0, l1, l2, l3, l4};
    for (int i = 0; i < 5; ++i) e.xclient.data.l[i] = data[i];
    Send(e, NoEventMask);
  }
  void Configure(int width, int height) {
    XEvent e{};
    e.xconfigure.type = ConfigureNotify;
    e.xconfigure.event = e.xconfigure.window = spots_window;
    e.xconfigure.width = width;
    e.xconfigure.height = height;
    Send(e, StructureNotifyMask);
  }
  // Whether the program handles input: green goes off and on again at a key.
  ::testing::AssertionResult Answers(int timeout_ms = 5000) {
    for (std::uint32_t colour : {kRed, kBlack}) {
      if (x.Xdotool("key --delay 0 2") != 0) return ::testing::AssertionFailure() << "xdotool";
      if (!x.WaitForPixel(kDigitTwoX, kDigitTwoY, colour, timeout_ms))
        return ::testing::AssertionFailure() << "the key was not handled in " << timeout_ms
                                             << " ms; stderr: " << window->Errors();
    }
    return ::testing::AssertionSuccess();
  }
  void Click(int x_pos, int y_pos) {
    ASSERT_EQ(x.Xdotool("mousemove " + std::to_string(x_pos) + " " + std::to_string(y_pos) +
                        " click --delay 0 1"),
              0);
  }

  XSession x{1024, 768};
  std::unique_ptr<SpotsWindow> window;
  unsigned long spots_window = 0;
  Display* other = nullptr;
};

TEST_F(SpotsAmongOtherClients, OffersNoDropsAndSurvivesADropOfAnUnknownType) {
  EXPECT_EQ(x.Run("xprop -id " + std::to_string(spots_window) + " XdndAware").find(" = "),
            std::string::npos)
      << "the window takes no drops, and says so";
  Click(300, 300);
  ASSERT_TRUE(x.WaitForPixel(300, 300, kWhite));
  // A drag source offering types that the server has no atom for.
  constexpr long kNoSuchAtom = 0x1FFFFFFF;
  Message("XdndEnter", static_cast<long>(XDefaultRootWindow(other)), 5L << 24, kNoSuchAtom,
          kNoSuchAtom - 1, kNoSuchAtom - 2);
  Message("XdndPosition", static_cast<long>(XDefaultRootWindow(other)), 0, (300L << 16) | 300,
          CurrentTime, XInternAtom(other, "XdndActionCopy", False));
  Message("XdndDrop", static_cast<long>(XDefaultRootWindow(other)), 0, CurrentTime, 0, 0);
  XSync(other, False);
  EXPECT_TRUE(Answers());
  EXPECT_TRUE(window->Process().Running()) << window->Errors();
  EXPECT_EQ(x.Pixel(300, 300), kWhite) << "the spot is still there";
}

TEST_F(SpotsAmongOtherClients, ASizeSentByAnotherClientChangesNothing) {
  Click(300, 300);
  ASSERT_TRUE(x.WaitForPixel(300, 300, kWhite));
  for (const auto& [width, height] : {std::pair{1, 1}, {32767, 32767}, {0, 0}, {640, 480}}) {
    Configure(width, height);
    XSync(other, False);
    ASSERT_TRUE(Answers()) << width << " by " << height;
  }
  Click(900, 600);
  EXPECT_TRUE(x.WaitForPixel(900, 600, kWhite)) << "clicks are placed everywhere still";
  EXPECT_EQ(x.Pixel(300, 300), kWhite) << "and the first spot is still shown";
  EXPECT_EQ(window->Errors(), "") << "no error, no box";
}

// Only the server destroys a window: a DestroyNotify that another client sends is no end.
TEST_F(SpotsAmongOtherClients, ADestroyNotifySentByAnotherClientIsNoEnd) {
  XEvent e{};
  e.xdestroywindow.type = DestroyNotify;
  e.xdestroywindow.event = e.xdestroywindow.window = spots_window;
  Send(e, StructureNotifyMask);
  XSync(other, False);
  EXPECT_TRUE(Answers());
  EXPECT_TRUE(window->Process().Running());
  EXPECT_EQ(window->Errors(), "");
}

TEST_F(SpotsAmongOtherClients, AFloodOfFocusMessagesCostsNoMoreThanDroppingThem) {
  for (int i = 0; i < 20000; ++i) {
    XEvent e{};
    e.xfocus.type = i % 2 == 0 ? FocusOut : FocusIn;
    e.xfocus.window = spots_window;
    e.xfocus.mode = NotifyNormal;
    e.xfocus.detail = NotifyNonlinear;
    Send(e, FocusChangeMask);
  }
  XSync(other, False);
  // Handled as 20,000 messages are dropped, not at 0.35 ms each.
  EXPECT_TRUE(Answers(1000));
}

// The shared memory segments the process with this id created, with their permissions as
// /proc shows them (01000 marks one removed, which no one can attach any more).
std::vector<std::string> SegmentsOf(pid_t pid) {
  std::vector<std::string> perms;
  std::istringstream table(ReadFile("/proc/sysvipc/shm"));
  std::string line;
  std::getline(table, line);  // the heading
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string key, id, mode, size;
    pid_t creator = 0;
    fields >> key >> id >> mode >> size >> creator;
    if (creator == pid) perms.push_back(mode);
  }
  return perms;
}

// Input that another client sends (XSendEvent) is not the user's: none of it acts.
TEST_F(SpotsAmongOtherClients, InputSentByAnotherClientChangesNothing) {
  Click(300, 300);
  ASSERT_TRUE(x.WaitForPixel(300, 300, kWhite));
  auto button = [&](int type, unsigned which, int at_x, int at_y) {
    XEvent e{};
    e.xbutton.type = type;
    e.xbutton.window = spots_window;
    e.xbutton.root = XDefaultRootWindow(other);
    e.xbutton.button = which;
    e.xbutton.x = e.xbutton.x_root = at_x;
    e.xbutton.y = e.xbutton.y_root = at_y;
    e.xbutton.same_screen = True;
    Send(e, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask);
  };
  auto key = [&](const char* keysym, unsigned state) {
    XEvent e{};
    e.xkey.type = KeyPress;
    e.xkey.window = spots_window;
    e.xkey.root = XDefaultRootWindow(other);
    e.xkey.keycode = XKeysymToKeycode(other, XStringToKeysym(keysym));
    e.xkey.state = state;
    e.xkey.same_screen = True;
    Send(e, KeyPressMask);
  };
  button(ButtonPress, Button1, 700, 300);  // a spot
  button(ButtonRelease, Button1, 700, 300);
  button(ButtonPress, Button3, 500, 500);  // a clear
  button(ButtonRelease, Button3, 500, 500);
  key("1", 0);  // red off
  key("Alt_L", 0);
  key("F4", Mod1Mask);  // a close
  XEvent motion{};
  motion.xmotion.type = MotionNotify;
  motion.xmotion.window = spots_window;
  motion.xmotion.x = 900;
  motion.xmotion.y = 600;
  Send(motion, PointerMotionMask);
  XSync(other, False);
  ASSERT_TRUE(Answers()) << "alive";
  EXPECT_EQ(x.Pixel(300, 300), kWhite) << "not cleared";
  EXPECT_EQ(x.Pixel(700, 300), kBlack) << "no spot placed";
  EXPECT_EQ(x.Pixel(5, 6), kBlack) << "red still on";
  // The user's next click lands where the user clicks.
  Click(650, 600);
  EXPECT_TRUE(x.WaitForPixel(650, 600, kWhite));
  EXPECT_EQ(x.Pixel(900, 600), kBlack);
  EXPECT_TRUE(window->Process().Running());
}

// A window manager's ping is answered on the root window, as EWMH asks.
TEST_F(SpotsAmongOtherClients, AnswersAWindowManagersPing) {
  const Window root = XDefaultRootWindow(other);
  XSelectInput(other, root, SubstructureNotifyMask);
  const long stamp = 4242;
  Message("WM_PROTOCOLS", static_cast<long>(XInternAtom(other, "_NET_WM_PING", False)), stamp,
          static_cast<long>(spots_window), 0, 0);
  XSync(other, False);
  bool answered = false;
  for (int i = 0; i < 500 && !answered; ++i) {
    while (XPending(other) > 0 && !answered) {
      XEvent e;
      XNextEvent(other, &e);
      answered = e.type == ClientMessage && e.xclient.window == root &&
                 e.xclient.data.l[1] == stamp &&
                 static_cast<Window>(e.xclient.data.l[2]) == spots_window;
    }
    if (!answered) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(answered);
}

// Whether the process maps the picture that it passed to the server by descriptor.
bool MapsItsPictureByDescriptor(pid_t pid) {
  return ReadFile("/proc/" + std::to_string(pid) + "/maps").find("/memfd:spots-picture") !=
         std::string::npos;
}

TEST_F(SpotsAmongOtherClients, ThePictureGoesToTheServerByDescriptorWithNoSegmentAtAll) {
  const pid_t pid = window->Process().Pid();
  for (const char* when : {"at start", "after a new size"}) {
    EXPECT_TRUE(SegmentsOf(pid).empty()) << when << ": no id that another program could attach";
    EXPECT_TRUE(MapsItsPictureByDescriptor(pid)) << when;
    ASSERT_EQ(x.Xdotool("search --name Form1 windowsize --sync 800 600"), 0);
    ASSERT_TRUE(Answers());
  }
}

// Over TCP no descriptor passes, and the server attaches no segment of a client it cannot
// tell: the picture is put without shared memory, and no segment is left behind.
TEST(SpotsOverTcp, ShowsItsPictureWithoutSharedMemoryAndLeavesNoSegment) {
  XSession x(1024, 768, {.window_manager = false, .server_args = {"-listen", "tcp"}});
  ASSERT_TRUE(x.Ok());
  SpotsWindow spots(x, "tcp", {"DISPLAY=127.0.0.1" + x.Name()});
  ASSERT_TRUE(spots.WaitForPanel()) << spots.Errors();
  x.FakeClick(300, 300);
  EXPECT_TRUE(x.WaitForPixel(300, 300, 0xFFFFFF));
  EXPECT_TRUE(SegmentsOf(spots.Process().Pid()).empty());
  EXPECT_FALSE(MapsItsPictureByDescriptor(spots.Process().Pid()));
  EXPECT_EQ(spots.Errors(), "");
}

// Where the picture goes by a segment's id (here over TCP, where no descriptor passes), the
// segment is removed from the list as soon as it is mapped, with the ending signals held
// until then: a SIGTERM, SIGINT or SIGHUP at any moment of the start leaves none behind.
TEST(SpotsOverTcp, LeavesNoSegmentWhenEndedAtAnyMomentOfItsStart) {
  XSession x(1024, 768, {.window_manager = false, .server_args = {"-listen", "tcp"}});
  ASSERT_TRUE(x.Ok());
  const int signals[] = {SIGTERM, SIGINT, SIGHUP};
  std::vector<pid_t> ended;
  for (int i = 0; i < 90; ++i) {
    SpotsWindow spots(x, "tcp-ended", {"DISPLAY=127.0.0.1" + x.Name()});
    // A quarter of a millisecond later each time: through the connection, the window and
    // its first picture.
    std::this_thread::sleep_for(std::chrono::microseconds(250 * i));
    spots.Process().Signal(signals[i % 3]);
    spots.Process().Wait(5000);
    ended.push_back(spots.Process().Pid());
  }
  for (const pid_t pid : ended) EXPECT_TRUE(SegmentsOf(pid).empty()) << "left by " << pid;
}

}  // namespace
