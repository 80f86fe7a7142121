// SPDX-License-Identifier: MIT
// The real program in a private X server: clicks and keys sent through xdotool, the
// results read off the screen.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "error_box.h"
#include "field/registry.h"
#include "panel/status_panel.h"
#include "spots_window.h"
#include "ui/canvas.h"
#include "ui/font.h"
#include "ui/sysutils.h"

// After gtest, whose names Xlib's macros would take.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000, kRed = 0xFF0000, kCyan = 0x00FFFF;
constexpr TPoint kCountAt = PanelCountAt;
// The top of the panel's "1", which turns red when the red channel is off.
constexpr int kDigitOneX = 5, kDigitOneY = 6;
constexpr int kDigitTwoX = 15, kDigitTwoY = 6;

// Whether the screen shows `count` where the panel shows the number of spots: the same
// pixels as its text drawn by the program's own canvas.
::testing::AssertionResult ShowsCount(XSession& x, int count) {
  const std::string text = IntToStr(count);
  TPixelImage image(kCountAt.X + 100, kCountAt.Y + builtin_font::CellHeight);
  TCanvas canvas(image);
  canvas.Brush->Color = clBlack;
  canvas.Font->Color = clSilver;
  canvas.TextOut(kCountAt.X, kCountAt.Y, text);
  const int width = canvas.TextWidth(text) + builtin_font::Advance;  // and black beyond
  const auto shown = x.Grab(kCountAt.X, kCountAt.Y, width, builtin_font::CellHeight);
  for (int y = 0; y < builtin_font::CellHeight; ++y)
    for (int i = 0; i < width; ++i)
      if (shown[static_cast<std::size_t>(y * width + i)] !=
          (image.Row(kCountAt.Y + y)[kCountAt.X + i] & ~OpaqueAlpha))
        return ::testing::AssertionFailure() << "the screen does not show " << text;
  return ::testing::AssertionSuccess();
}

class SpotsWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(x.Ok()) << "no Xvfb";
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    window = std::make_unique<SpotsWindow>(x, info->name());
    spots = &window->Process();
    ASSERT_TRUE(window->WaitForPanel()) << "no panel; stderr: " << window->Errors();
  }
  void Click(int x_pos, int y_pos, int button = 1) {
    ASSERT_EQ(x.Xdotool("mousemove " + std::to_string(x_pos) + " " + std::to_string(y_pos) +
                        " click --delay 0 " + std::to_string(button)),
              0);
  }
  void Key(const std::string& keys) { ASSERT_EQ(x.Xdotool("key --delay 0 " + keys), 0); }
  unsigned long Box() { return FindBox(x); }
  unsigned long WaitForBox() { return ::WaitForBox(x); }
  void ResizeWindow(int width, int height) { ResizeMainWindow(x, width, height); }
  void RestoreWindow() { RestoreMainWindow(x); }
  // Waits until the program has handled everything sent so far: it handles input in
  // order, so once green has gone off and on again, all before it is done.
  void Settle() {
    Key("2");
    ASSERT_TRUE(x.WaitForPixel(kDigitTwoX, kDigitTwoY, kRed));
    Key("2");
    ASSERT_TRUE(x.WaitForPixel(kDigitTwoX, kDigitTwoY, kBlack));
  }

  XSession x{1024, 768};
  std::unique_ptr<SpotsWindow> window;
  ChildProcess* spots = nullptr;
};

TEST_F(SpotsWindowTest, OpensBlackAndCoversTheScreen) {
  EXPECT_EQ(x.Pixel(500, 400), kBlack);
  EXPECT_EQ(x.Pixel(1023, 767), kBlack);
  EXPECT_EQ(x.Pixel(kDigitOneX, kDigitOneY), kBlack) << "a black digit on the white panel";
  EXPECT_EQ(x.Pixel(29, 15), kWhite);
}

// The window is black at once everywhere but the panel and the count, over whatever the
// screen showed before: the black follows the first frame.
TEST(SpotsOpening, IsBlackOverWhatTheScreenShowedBefore) {
  XSession x(640, 480);
  ASSERT_TRUE(x.Ok()) << "no Xvfb";
  x.SetRootColour(0x808080);
  SpotsWindow window(x, "black");
  ASSERT_TRUE(window.WaitForPanel()) << "no panel; stderr: " << window.Errors();
  ASSERT_TRUE(x.WaitForPixel(639, 479, kBlack, 2000));
  const auto screen = x.Grab(0, 0, x.Width(), x.Height());
  int lit = 0;
  for (int y = 0; y < x.Height(); ++y)
    for (int i = 0; i < x.Width(); ++i)
      lit += (y >= 20 || i >= 60) && screen[static_cast<std::size_t>(y * x.Width() + i)] != kBlack;
  EXPECT_EQ(lit, 0);
}

// Whether the process has a library of this name mapped.
bool HasLoaded(pid_t pid, const std::string& library) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find(library) != std::string::npos) return true;
  return false;
}

// A click too close beeps. The sound theme's library is loaded at that first beep, not at
// start; with no sound card to play the theme on, the display's bell rings instead.
TEST(SpotsBeeping, LoadsTheSoundThemeAtTheFirstBeepAndRingsTheBellWithoutASoundCard) {
  XSession x(640, 480);
  ASSERT_TRUE(x.Ok()) << "no Xvfb";
  Display* listener = XOpenDisplay(x.Name().c_str());
  ASSERT_NE(listener, nullptr);
  int opcode = 0, event = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
  ASSERT_TRUE(XkbQueryExtension(listener, &opcode, &event, &error, &major, &minor));
  XkbSelectEvents(listener, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask);
  XSync(listener, False);
  // No sound card, whatever the machine has.
  SpotsWindow window(x, "beep", {"CANBERRA_DRIVER=alsa", "ALSA_CONFIG_PATH=/dev/null"});
  ASSERT_TRUE(window.WaitForPanel()) << "no panel; stderr: " << window.Errors();
  const pid_t pid = window.Process().Pid();
  EXPECT_FALSE(HasLoaded(pid, "libcanberra")) << "before any beep";

  x.FakeClick(300, 300);
  ASSERT_TRUE(x.WaitForPixel(300, 300, kWhite));
  EXPECT_FALSE(HasLoaded(pid, "libcanberra")) << "a spot placed is no beep";
  x.FakeClick(350, 300);
  int bells = 0;
  for (int i = 0; i < 200 && bells == 0; ++i) {
    while (XPending(listener) > 0) {
      XEvent e;
      XNextEvent(listener, &e);
      bells += e.type == event && reinterpret_cast<XkbEvent*>(&e)->any.xkb_type == XkbBellNotify;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(bells, 1) << "the too-close click rings the display's bell";
  EXPECT_TRUE(HasLoaded(pid, "libcanberra")) << "the sound theme was tried first";
  XCloseDisplay(listener);
  EXPECT_EQ(window.Errors(), "");
}

TEST_F(SpotsWindowTest, ClicksPlaceSpotsAndKeysSwitchChannels) {
  Click(300, 300);
  ASSERT_TRUE(x.WaitForPixel(300, 300, kWhite)) << "a white spot";
  EXPECT_EQ(x.Pixel(399, 300), 0x030303u) << "the rim ring";
  EXPECT_EQ(x.Pixel(400, 300), kBlack);

  Key("1");
  ASSERT_TRUE(x.WaitForPixel(kDigitOneX, kDigitOneY, kRed)) << "red switched off";
  Click(600, 300);
  ASSERT_TRUE(x.WaitForPixel(600, 300, kCyan)) << "a spot without red";
  EXPECT_EQ(x.Pixel(300, 300), kWhite) << "the first spot keeps its colour";

  Click(650, 300);  // too close: only a beep
  Settle();
  EXPECT_EQ(x.Pixel(650, 300), x.Pixel(550, 300)) << "nothing drawn over the spot";
  EXPECT_EQ(window->Errors(), "") << "the beep, on a machine without sound too, is silent there";
  EXPECT_TRUE(spots->Running());
}

TEST_F(SpotsWindowTest, ThePanelsCellsSwitchChannelsAndPlaceNothing) {
  Click(5, 5);
  ASSERT_TRUE(x.WaitForPixel(kDigitOneX, kDigitOneY, kRed));
  Settle();
  EXPECT_EQ(x.Pixel(5, 5), kWhite) << "no spot on the panel";
  EXPECT_EQ(x.Pixel(5, 30), kBlack) << "nor below it";
  Click(5, 5);
  ASSERT_TRUE(x.WaitForPixel(kDigitOneX, kDigitOneY, kBlack)) << "and back on";
}

TEST_F(SpotsWindowTest, TheKeypadSwitchesWithNumLockOnOnly) {
  Key("KP_End");  // the keypad's 1 with Num Lock off
  Settle();
  EXPECT_EQ(x.Pixel(kDigitOneX, kDigitOneY), kBlack);
  Key("KP_1");  // xdotool turns Num Lock on around it
  ASSERT_TRUE(x.WaitForPixel(kDigitOneX, kDigitOneY, kRed));
}

TEST_F(SpotsWindowTest, ARightClickClearsTheWindow) {
  Click(300, 300);
  ASSERT_TRUE(x.WaitForPixel(300, 300, kWhite));
  Click(700, 500, 3);
  ASSERT_TRUE(x.WaitForPixel(300, 300, kBlack));
  Click(350, 300);
  ASSERT_TRUE(x.WaitForPixel(350, 300, kWhite)) << "the former place is free again";
}

TEST_F(SpotsWindowTest, SpotsStayVisibleWhenAnotherWindowCoveredThem) {
  Click(300, 300);
  constexpr std::uint32_t kHalfway = 0x7F7F7F;  // 50 px from the centre
  ASSERT_TRUE(x.WaitForPixel(350, 300, kHalfway));
  const unsigned long cover = x.OverlayWindow(0, 0, 500, 500);
  ASSERT_NE(cover, 0u);
  ASSERT_TRUE(x.WaitForPixel(350, 300, kWhite)) << "covered";
  x.DestroyWindow(cover);
  ASSERT_TRUE(x.WaitForPixel(350, 300, kHalfway)) << "the spot is back";
  EXPECT_EQ(x.Pixel(300, 300), kWhite);
  EXPECT_EQ(x.Pixel(399, 300), 0x030303u);
  EXPECT_EQ(x.Pixel(kDigitOneX, kDigitOneY), kBlack) << "the panel is drawn again";
}

TEST_F(SpotsWindowTest, AfterAnySizesEverySpotShowsAsItWasDrawn) {
  Click(300, 300);
  // Seen before the key, as a user sees it: a window manager may replay a click it took for
  // focus after a key that came later.
  ASSERT_TRUE(x.WaitForPixel(300, 300, kWhite));
  Key("1");
  Click(700, 500);  // cyan, and partly outside the smaller size below
  ASSERT_TRUE(x.WaitForPixel(700, 500, kCyan));
  ResizeWindow(600, 400);
  RestoreWindow();
  ASSERT_TRUE(x.WaitForPixel(700, 500, kCyan)) << "the spot outside the small size is back";
  EXPECT_EQ(x.Pixel(750, 500), 0x007F7Fu);
  EXPECT_EQ(x.Pixel(799, 500), 0x000303u) << "its rim";
  EXPECT_EQ(x.Pixel(800, 500), kBlack);
  EXPECT_EQ(x.Pixel(300, 300), kWhite);
  EXPECT_EQ(x.Pixel(350, 300), 0x7F7F7Fu);
  EXPECT_EQ(x.Pixel(500, 650), kBlack) << "black elsewhere";
  EXPECT_EQ(x.Pixel(kDigitOneX, kDigitOneY), kRed) << "the panel on top";
  EXPECT_TRUE(ShowsCount(x, 2));
}

TEST_F(SpotsWindowTest, ShrunkToOnePixelOrOnASmallerScreenItKeepsGoing) {
  Click(300, 300);
  ASSERT_TRUE(x.WaitForPixel(300, 300, kWhite));
  // The least an X window can be, and back.
  ResizeWindow(1, 1);
  RestoreWindow();
  ASSERT_TRUE(x.WaitForPixel(300, 300, kWhite)) << "the spot is back";
  // The screen's resolution lowered and raised again under the window. (xrandr complains
  // that Xvfb's one output does not fit, and changes the size all the same.)
  for (const char* size : {"640 480", "1024 768"}) {
    std::string fb = size;
    fb[fb.find(' ')] = 'x';
    x.Run("xrandr --fb " + fb);
    ASSERT_EQ(x.Run("xdotool getdisplaygeometry"), std::string(size) + "\n");
  }
  Click(600, 500);
  ASSERT_TRUE(x.WaitForPixel(600, 500, kWhite)) << "still placing spots";
  EXPECT_EQ(x.Pixel(300, 300), kWhite);
  EXPECT_TRUE(spots->Running());
}

TEST_F(SpotsWindowTest, AWindowGrownBeyondMemoryShowsTheErrorAndGoesOn) {
  Click(300, 300);
  ASSERT_TRUE(x.WaitForPixel(300, 300, kWhite));
  ResizeWindow(32767, 32767);
  // Where the window system gives even this size its memory, there is no error to show, and nothing
  // is drawn where nothing was: the program just goes on.
  const unsigned long box = WaitForBox();
  if (box != 0) {
    // In sight, though the window is far larger than the screen; OK.
    int left = -1, top = -1;
    const std::string where = x.Run("xdotool getwindowgeometry " + std::to_string(box));
    std::sscanf(where.c_str() + where.find("Position: "), "Position: %d,%d", &left, &top);
    EXPECT_TRUE(left >= 0 && top >= 0 && left < x.Width() && top < x.Height()) << where;
    ASSERT_EQ(x.Xdotool("windowfocus " + std::to_string(box) + " key Return"), 0);
  } else {
    EXPECT_TRUE(spots->Running()) << window->Errors();
    EXPECT_EQ(window->Errors(), "");
  }
  RestoreWindow();
  ASSERT_TRUE(x.WaitForPixel(300, 300, kWhite)) << "the spot is back";
  Click(600, 300);
  Click(650, 300);  // refused: the registry kept the spots
  ASSERT_TRUE(x.WaitForPixel(600, 300, kWhite));
  Settle();
  EXPECT_TRUE(ShowsCount(x, 2));
  const auto lines = window->ErrorLines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.starts_with("spots: "); }),
            box != 0 ? 1 : 0)
      << "shown once:\n"
      << window->Errors();
  EXPECT_TRUE(spots->Running());
}

// The processes of this process group that still run (zombies, which only wait for their
// reaping, left out).
int RunningInGroup(pid_t group) {
  int running = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string stat = ReadFile(entry.path().string() + "/stat");
    const std::size_t end = stat.rfind(')');
    if (end == std::string::npos) continue;
    std::istringstream fields(stat.substr(end + 2));
    char state = 0;
    pid_t parent = 0, process_group = 0;
    fields >> state >> parent >> process_group;
    running += process_group == group && state != 'Z';
  }
  return running;
}

// The box is a window of the program's name over the main one; its message is drawn, and
// OK or Escape closes it, after which the program goes on. Input to the main window while
// it is up is discarded.
TEST_F(SpotsWindowTest, TheErrorBoxShowsItsMessageAndClosesByOkOrEscape) {
  for (const char* closing : {"escape", "ok"}) {
    ResizeWindow(32767, 32767);
    const unsigned long box = WaitForBox();
    ASSERT_NE(box, 0u) << "no box; stderr: " << window->Errors();
    int left = -1, top = -1, width = 0, height = 0;
    const std::string where = x.Run("xdotool getwindowgeometry " + std::to_string(box));
    std::sscanf(where.c_str() + where.find("Position: "), "Position: %d,%d", &left, &top);
    std::sscanf(where.c_str() + where.find("Geometry: "), "Geometry: %dx%d", &width, &height);
    ASSERT_GT(width, 100) << where;
    long ink = 0;  // the box's own black: its message and its button's edge
    for (int i = 0; i < 300 && ink <= 200; ++i) {
      const auto pixels = x.Grab(left, top, width, height);
      ink = std::count(pixels.begin(), pixels.end(), 0x000000u);
      if (ink <= 200) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_GT(ink, 200) << closing << ": its message and button are drawn";
    if (std::string(closing) == "escape") {
      ASSERT_EQ(x.Xdotool("windowfocus --sync " + std::to_string(box) + " key Escape"), 0);
    } else {
      // OK is centred at the bottom, 16 pixels above the edge and 23 high.
      ASSERT_EQ(
          x.Xdotool("mousemove --window " + std::to_string(box) + " " + std::to_string(width / 2) +
                    " " + std::to_string(height - 16 - 11) + " click 1"),
          0);
    }
    bool gone = false;
    for (int i = 0; i < 300 && !gone; ++i) {
      gone = Box() == 0;
      if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(gone) << closing << " closes it";
    EXPECT_TRUE(spots->Running()) << window->Errors();
    RestoreWindow();
  }
  Click(600, 300);
  EXPECT_TRUE(x.WaitForPixel(600, 300, kWhite)) << "the program goes on";
}

// While the box is up the main window's clicks and keys are dropped, not kept for later:
// once the box is closed, none of them has acted.
TEST_F(SpotsWindowTest, InputToTheMainWindowWhileTheBoxIsUpIsDropped) {
  ResizeWindow(32767, 32767);
  const unsigned long box = WaitForBox();
  ASSERT_NE(box, 0u) << "no box; stderr: " << window->Errors();
  int left = -1, top = -1;
  const std::string where = x.Run("xdotool getwindowgeometry " + std::to_string(box));
  std::sscanf(where.c_str() + where.find("Position: "), "Position: %d,%d", &left, &top);
  ASSERT_TRUE(left > 260 || top > 260) << "the box is not over the point clicked: " << where;
  Click(150, 150);
  ASSERT_EQ(x.Xdotool("search --name Form1 windowfocus --sync key --delay 0 1"), 0);
  ASSERT_EQ(x.Xdotool("windowfocus --sync " + std::to_string(box) + " key Escape"), 0);
  ASSERT_TRUE(WaitUntil([&] { return Box() == 0; }, 5000)) << "Escape closes it";
  RestoreWindow();
  x.Xdotool("search --name Form1 windowfocus --sync");
  Settle();
  EXPECT_EQ(x.Pixel(150, 150), kBlack) << "the click placed nothing";
  EXPECT_EQ(x.Pixel(kDigitOneX, kDigitOneY), kBlack) << "the key switched nothing";
  EXPECT_TRUE(ShowsCount(x, 0));
  EXPECT_TRUE(spots->Running()) << window->Errors();
}

// Another program destroying the box closes it, as its OK does: the program goes on.
TEST_F(SpotsWindowTest, ABoxDestroyedByAnotherProgramIsClosed) {
  ResizeWindow(32767, 32767);
  const unsigned long box = WaitForBox();
  ASSERT_NE(box, 0u) << "no box; stderr: " << window->Errors();
  ASSERT_EQ(x.Xdotool("windowclose " + std::to_string(box)), 0);
  RestoreWindow();
  Click(600, 300);
  EXPECT_TRUE(x.WaitForPixel(600, 300, kWhite)) << "input is taken again";
  EXPECT_TRUE(spots->Running()) << window->Errors();
}

TEST_F(SpotsWindowTest, NothingOfItStaysWhenItEndsWhileItShowsAnError) {
  ResizeWindow(32767, 32767);
  ASSERT_NE(WaitForBox(), 0u) << "no box; stderr: " << window->Errors();
  const pid_t group = spots->Pid();  // its children are of its process group
  spots->Signal(SIGTERM);
  EXPECT_EQ(spots->Wait(5000), 0) << window->Errors();
  bool gone = false;
  for (int i = 0; i < 500 && !gone; ++i) {
    gone = Box() == 0 && RunningInGroup(group) == 0;
    if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(Box(), 0u) << "the box went with the program";
  EXPECT_EQ(RunningInGroup(group), 0) << "and so did every process of it";
}

TEST_F(SpotsWindowTest, ShowsTheNumberOfSpots) {
  EXPECT_TRUE(ShowsCount(x, 0));
  Click(300, 300);
  ASSERT_TRUE(x.WaitForPixel(300, 300, kWhite));
  EXPECT_TRUE(ShowsCount(x, 1));
  Click(600, 300);
  Click(650, 300);  // refused
  ASSERT_TRUE(x.WaitForPixel(600, 300, kWhite));
  Settle();
  EXPECT_TRUE(ShowsCount(x, 2));
  Click(700, 500, 3);
  ASSERT_TRUE(x.WaitForPixel(300, 300, kBlack));
  Settle();
  EXPECT_TRUE(ShowsCount(x, 0)) << "cleared";
}

TEST_F(SpotsWindowTest, QueuedClicksArePlacedWhereTheyWereMadeAndNoKeyIsLost) {
  if (!x.WindowManager().empty())
    GTEST_SKIP() << "a window manager grabs each click to focus and replays it: a burst of "
                    "synthetic clicks at a stopped program reaches it altered (18 spots where "
                    "the rule gives 16 under openbox), so no exact count can be expected";
  // Clicks and keys that queue up while the program cannot take them.
  spots->Signal(SIGSTOP);
  std::vector<TPoint> clicks{{150, 500}, {450, 500}, {750, 500}};
  std::mt19937 random(20261222);
  std::uniform_int_distribution<int> across(0, x.Width() - 1), down(20, x.Height() - 1);
  for (int i = 0; i < 3000; ++i) clicks.push_back({across(random), down(random)});
  int keys = 0;
  for (std::size_t i = 0; i < clicks.size(); ++i) {
    x.FakeClick(clicks[i].X, clicks[i].Y);
    if (i % 5 == 4) {
      x.FakeKey("1");
      ++keys;
    }
    // At the server's pace: a window manager's click-to-focus grab holds pointer events
    // back, and the server's own input queue drops what overflows it.
    x.Sync();
  }
  x.Sync();
  spots->Signal(SIGCONT);
  // What the spacing rule makes of the same clicks.
  TSpotRegistry expected;
  for (const TPoint& p : clicks) AdmitPoint(expected, p.X, p.Y);
  ASSERT_GT(expected.Count(), 10);
  bool shown = false;
  for (int i = 0; i < 3000 && !shown; ++i) {
    shown = ShowsCount(x, expected.Count()) &&
            x.Pixel(kDigitOneX, kDigitOneY) == (keys % 2 == 1 ? kRed : kBlack);
    if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(shown) << expected.Count() << " spots, and red " << (keys % 2 ? "off" : "on");
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(x.Pixel(clicks[static_cast<std::size_t>(i)].X, clicks[static_cast<std::size_t>(i)].Y),
              kWhite)
        << "the first clicks, each where it was made";
}

TEST_F(SpotsWindowTest, ABacklogOfClicksAndKeysDrainsInSeconds) {
  // 20,000 clicks, most of them refused, with a key after every second: each refusal beeps:
  // none of them may cost a search of the whole queue of events (a square cost).
  spots->Signal(SIGSTOP);
  std::mt19937 random(20261222);
  std::uniform_int_distribution<int> across(0, x.Width() - 401), down(20, x.Height() - 1);
  for (int i = 0; i < 20000; ++i) {
    x.FakeClick(across(random), down(random));
    if (i % 2 == 1) x.FakeKey("1");  // 10,000 of them: red is on again at the end
    x.Sync();
  }
  const TPoint last{x.Width() - 150, x.Height() - 150};  // clear of all the others
  x.FakeClick(last.X, last.Y);
  x.Sync();
  spots->Signal(SIGCONT);
  EXPECT_TRUE(x.WaitForPixel(last.X, last.Y, kWhite, 5000)) << "the last click, white";
}

TEST_F(SpotsWindowTest, ABacklogBeyondA16BitCountLosesNothing) {
  if (!x.WindowManager().empty())
    GTEST_SKIP() << "under openbox the click after 80,000 synthetic events at a stopped program "
                    "is not on screen even after 40 s: the burst passes through the window "
                    "manager's button grabs first, and what reaches the program is not the "
                    "burst sent";
  // 80,000 events, more than a 16-bit count holds: none is dropped, the last click with
  // them.
  spots->Signal(SIGSTOP);
  for (int i = 0; i < 40000; ++i) {
    x.FakeClick(700, 500, 3);
    if (i % 16 == 15) x.Sync();
  }
  x.FakeClick(300, 300);
  x.Sync();
  spots->Signal(SIGCONT);
  EXPECT_TRUE(x.WaitForPixel(300, 300, kWhite, 10000)) << "the click after the backlog";
}

TEST_F(SpotsWindowTest, SitsIdleWithoutInput) {
  Click(300, 300);
  ASSERT_TRUE(x.WaitForPixel(300, 300, kWhite));
  const long long before = spots->CpuNs();
  ASSERT_GE(before, 0);
  std::this_thread::sleep_for(std::chrono::seconds(2));
  const long long used = spots->CpuNs() - before;
  EXPECT_LT(used, 20'000'000) << "CPU ns in 2 s without input";
}

TEST_F(SpotsWindowTest, AltF4EndsTheProgramWithZero) {
  Key("alt+F4");
  EXPECT_EQ(spots->Wait(5000), 0) << window->Errors();
}

// The modifiers are read again when they change: a key made Alt while the program runs is
// Alt from then on, and only while it is held.
TEST_F(SpotsWindowTest, AKeyMadeAltAfterStartIsAltOnlyWhileHeld) {
  ASSERT_EQ(std::system(
                ("DISPLAY=" + x.Name() + " xmodmap -e 'keycode 135 = Alt_R' -e 'add mod1 = Alt_R'")
                    .c_str()),
            0);
  Settle();
  x.FakeKeyCode(135, true);
  x.FakeKeyCode(135, false);
  x.FakeKey("F4");
  Settle();
  EXPECT_TRUE(spots->Running()) << "F4 alone after the new Alt went up";
  x.FakeKeyCode(135, true);
  x.FakeKey("F4");
  x.FakeKeyCode(135, false);
  EXPECT_EQ(spots->Wait(5000), 0) << "the new Alt with F4 closes it";
}

// A change of the modifier map after the keyboard was first read is read too: Alt moved to
// another modifier is Alt there.
TEST_F(SpotsWindowTest, AltMovedToAnotherModifierAfterTheFirstKeyIsAltThere) {
  Settle();  // keys pressed: the keyboard has been read
  ASSERT_EQ(std::system(("DISPLAY=" + x.Name() +
                         " xmodmap -e 'clear mod1' -e 'clear mod3' -e 'add mod3 = Alt_L Alt_R'")
                            .c_str()),
            0);
  ASSERT_NE(x.Run("xmodmap -pm").find("mod3        Alt_L"), std::string::npos)
      << x.Run("xmodmap -pm");
  x.FakeKey("F4");
  Settle();
  EXPECT_TRUE(spots->Running()) << "F4 alone";
  const int alt = std::stoi(x.Run("xmodmap -pke | awk '/= Alt_L/ {print $2; exit}'"));
  x.FakeKeyCode(alt, true);
  x.FakeKey("F4");
  x.FakeKeyCode(alt, false);
  EXPECT_EQ(spots->Wait(5000), 0) << "Alt, now on mod3, with F4 closes it";
}

TEST_F(SpotsWindowTest, AltReleasedBeforeF4DoesNotClose) {
  // By keycode through XTEST: newer keyboard data makes xdotool's F4 an Alt+F4.
  x.FakeKey("Alt_L");
  x.FakeKey("F4");
  const int control = std::stoi(x.Run("xmodmap -pke | awk '/= Control_L/ {print $2; exit}'"));
  x.FakeKeyCode(control, true);
  x.FakeKey("F4");
  x.FakeKeyCode(control, false);
  Settle();  // handled after the F4s: the program went on
  EXPECT_TRUE(spots->Running()) << window->Errors();
}

// Presses these keys in turn through XTEST, releases them the other way round, and waits
// until the server has them.
void PressKeys(Display* keyboard, std::initializer_list<unsigned> keycodes) {
  for (unsigned k : keycodes) XTestFakeKeyEvent(keyboard, k, True, 0);
  for (auto k = std::rbegin(keycodes); k != std::rend(keycodes); ++k)
    XTestFakeKeyEvent(keyboard, *k, False, 0);
  XSync(keyboard, False);
}

// Keys act by where they are on the keyboard, whatever the layout makes of them: on AZERTY
// the key of 1 types '&', on Russian and Dvorak the digits stay.
class SpotsOnAKeyboardLayout : public ::testing::TestWithParam<const char*> {};

TEST_P(SpotsOnAKeyboardLayout, TheDigitKeysAndTheKeypadSwitchChannels) {
  XSession x(1024, 768);
  ASSERT_TRUE(x.Ok());
  ASSERT_EQ(std::system(("DISPLAY=" + x.Name() + " setxkbmap " + GetParam()).c_str()), 0);
  SpotsWindow window(x, "layout");
  ASSERT_TRUE(window.WaitForPanel()) << window.Errors();
  // A click first: a window manager gives the window the keyboard with it, if not before.
  ASSERT_EQ(x.Xdotool("mousemove 500 500 click 1"), 0);
  ASSERT_TRUE(x.WaitForPixel(500, 500, kWhite));
  Display* keyboard = XOpenDisplay(x.Name().c_str());
  ASSERT_NE(keyboard, nullptr);
  const auto press = [&](unsigned keycode) { PressKeys(keyboard, {keycode}); };
  // The keys of the main row's 1, 2, 3 (keycodes 10 to 12), each twice: off, then on again.
  for (const auto& [keycode, digit_x] : {std::pair{10u, kDigitOneX}, {11u, kDigitTwoX}, {12u, 25}})
    for (std::uint32_t colour : {kRed, kBlack}) {
      press(keycode);
      EXPECT_TRUE(x.WaitForPixel(digit_x, kDigitOneY, colour)) << "keycode " << keycode;
    }
  press(77);  // Num Lock on
  press(87);  // the keypad's 1
  EXPECT_TRUE(x.WaitForPixel(kDigitOneX, kDigitOneY, kRed)) << "the keypad's 1";
  XCloseDisplay(keyboard);
  EXPECT_TRUE(window.Process().Running()) << window.Errors();
}

INSTANTIATE_TEST_SUITE_P(Layouts, SpotsOnAKeyboardLayout,
                         ::testing::Values("us", "de", "fr", "ru", "us -variant dvorak"),
                         [](const auto& info) {
                           std::string name = info.param;
                           std::erase_if(name, [](char c) { return !std::isalnum(c); });
                           return name;
                         });

// Over ssh -X the client is untrusted and sees no XKB: the keys are known by the core map's
// symbols, any column of them (French's "& 1" key is the 1), Num Lock and Alt by the core
// modifier map.
class SpotsOverAnUntrustedConnection : public ::testing::TestWithParam<const char*> {};

TEST_P(SpotsOverAnUntrustedConnection, TheKeysAndAltF4Act) {
  XSession x(1024, 768, {.with_cookie = true});
  ASSERT_TRUE(x.Ok());
  ASSERT_EQ(std::system(("DISPLAY=" + x.Name() + " setxkbmap " + GetParam()).c_str()), 0);
  TempFile untrusted("untrusted-cookie");
  ASSERT_TRUE(x.WriteUntrustedCookie(untrusted.Path()));
  SpotsWindow window(x, "untrusted", {"XAUTHORITY=" + untrusted.Path()});
  ASSERT_TRUE(window.WaitForPanel()) << window.Errors();
  ASSERT_EQ(x.Xdotool("mousemove 500 500 click 1"), 0);
  ASSERT_TRUE(x.WaitForPixel(500, 500, kWhite)) << window.Errors();
  Display* keyboard = XOpenDisplay(x.Name().c_str());
  ASSERT_NE(keyboard, nullptr);
  const auto press = [&](std::initializer_list<unsigned> keycodes) {
    PressKeys(keyboard, keycodes);
  };
  // The main row's 1 and 2 (keycodes 10 and 11): red and green off.
  for (const auto& [keycode, digit_x] : {std::pair{10u, kDigitOneX}, {11u, kDigitTwoX}}) {
    press({keycode});
    EXPECT_TRUE(x.WaitForPixel(digit_x, kDigitOneY, kRed)) << "keycode " << keycode;
  }
  press({87});  // the keypad's 1 with Num Lock off: nothing
  press({77});  // Num Lock on
  press({87});
  EXPECT_TRUE(x.WaitForPixel(kDigitOneX, kDigitOneY, kBlack)) << "the keypad's 1, red on again";
  press({64, 70});  // Alt+F4
  EXPECT_EQ(window.Process().Wait(5000), 0) << window.Errors();
  XCloseDisplay(keyboard);
  EXPECT_EQ(window.Errors(), "");
}

INSTANTIATE_TEST_SUITE_P(Layouts, SpotsOverAnUntrustedConnection, ::testing::Values("us", "fr"));

class SpotsSignalTest : public SpotsWindowTest, public ::testing::WithParamInterface<int> {};

TEST_P(SpotsSignalTest, EndsTheProgramWithZero) {
  spots->Signal(GetParam());
  EXPECT_EQ(spots->Wait(5000), 0) << window->Errors();
}

TEST_P(SpotsSignalTest, EndsTheProgramAtOnceBehindABacklog) {
  // Right clicks (each a clear) and keys queued while the program is stopped.
  spots->Signal(SIGSTOP);
  for (int i = 0; i < 20000; ++i) {
    x.FakeClick(100 + i % 800, 100 + i % 600, i % 2 == 0 ? 3 : 1);
    if (i % 5 == 0) x.FakeKey("2");
    if (i % 100 == 0) x.Sync();
  }
  x.Sync();
  spots->Signal(SIGCONT);
  spots->Signal(GetParam());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(spots->Wait(5000), 0) << window->Errors();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

INSTANTIATE_TEST_SUITE_P(InterruptAndTerminate, SpotsSignalTest, ::testing::Values(SIGINT, SIGTERM),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

}  // namespace
