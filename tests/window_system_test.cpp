// SPDX-License-Identifier: MIT
// How the real program meets its window system, in private X servers: one line on stderr
// and exit code 1 when the display or the window goes away or cannot be used, an end at
// once at a signal whatever it is doing; other depths, two monitors, and its icon.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <utility>
#include <vector>

#include "spots_window.h"

namespace {

constexpr int kGenerous = 5000;  // ms: far from the hangs there were, ample on a busy machine

// Whether the program said exactly one line, and it holds `part`.
::testing::AssertionResult SaidOneLine(const SpotsWindow& spots, const std::string& part) {
  const auto lines = spots.ErrorLines();
  if (lines.size() == 1 && lines[0].find(part) != std::string::npos)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "wanted one line with '" << part << "', got:\n"
                                       << spots.Errors();
}

class SpotsLosingItsDisplay : public ::testing::TestWithParam<bool> {};

TEST_P(SpotsLosingItsDisplay, EndsWithOneLineAndOne) {
  XSession x(1024, 768);
  ASSERT_TRUE(x.Ok());
  SpotsWindow spots(x, "lost");
  ASSERT_TRUE(spots.WaitForPanel()) << spots.Errors();
  std::unique_ptr<ChildProcess> flood;
  if (GetParam()) {
    // Clicks, right clicks and keys as fast as xdotool sends them, until the server goes.
    flood = std::make_unique<ChildProcess>(
        std::vector<std::string>{"sh", "-c",
                                 "while xdotool mousemove 300 300 click 1 mousemove 700 500 "
                                 "click 1 click 3 key 1 key 1; do :; done"},
        std::vector<std::string>{x.EnvDisplay()});
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  x.KillServer();
  EXPECT_EQ(spots.Process().Wait(kGenerous), 1);
  EXPECT_TRUE(SaidOneLine(spots, "lost the connection to display " + x.Name()));
}

INSTANTIATE_TEST_SUITE_P(IdleOrFlooded, SpotsLosingItsDisplay, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Flooded" : "Idle"; });

class SpotsWindowEnds : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(x.Ok());
    ASSERT_TRUE(spots.WaitForPanel()) << spots.Errors();
  }
  XSession x{1024, 768};
  SpotsWindow spots{x, ::testing::UnitTest::GetInstance()->current_test_info()->name()};
};

TEST_F(SpotsWindowEnds, WhenAnotherProgramClosesItsConnection) {
  // As xkill does.
  ASSERT_EQ(x.Xdotool("search --name Form1 windowkill"), 0);
  EXPECT_EQ(spots.Process().Wait(kGenerous), 1);
  EXPECT_TRUE(SaidOneLine(spots, "lost the connection to display"));
}

TEST_F(SpotsWindowEnds, WhenAnotherProgramDestroysItsWindow) {
  ASSERT_EQ(x.Xdotool("search --name Form1 windowclose"), 0);
  EXPECT_EQ(spots.Process().Wait(kGenerous), 1);
  EXPECT_TRUE(SaidOneLine(spots, "the window was destroyed by another program"));
}

// An error box (the window grown beyond any memory), and a signal while it is up.
class SpotsSignalledUnderABox : public ::testing::TestWithParam<int> {};

TEST_P(SpotsSignalledUnderABox, EndsAtOnceWithZero) {
  XSession x(1024, 768);
  ASSERT_TRUE(x.Ok());
  SpotsWindow spots(x, "box");
  ASSERT_TRUE(spots.WaitForPanel()) << spots.Errors();
  ASSERT_EQ(x.Xdotool("search --name Form1 windowsize 32767 32767"), 0);
  // The box is a window captioned with the program's name.
  bool box = false;
  for (int i = 0; i < 500 && !box; ++i) {
    box = x.Run("xwininfo -root -tree").find("\"spots\": ") != std::string::npos;
    if (!box) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!box && spots.Process().Running() && spots.Errors().empty())
    GTEST_SKIP() << "the window system gave 32767 by 32767 pixels their memory: no error box";
  ASSERT_TRUE(box) << spots.Errors();
  spots.Process().Signal(GetParam());
  EXPECT_EQ(spots.Process().Wait(kGenerous), 0) << "the program went on after the error";
}

INSTANTIATE_TEST_SUITE_P(InterruptAndTerminate, SpotsSignalledUnderABox,
                         ::testing::Values(SIGINT, SIGTERM),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

struct DisplayCase {
  const char* why;
  const char* display;  // nullptr: the session's, refused without its cookie
  const char* said;
};

void PrintTo(const DisplayCase& c, std::ostream* out) {
  *out << c.why;
}

class SpotsWithoutAUsableDisplay : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(SpotsWithoutAUsableDisplay, SaysWhichAndWhyInOneLine) {
  const DisplayCase& c = GetParam();
  XSession x(640, 480, {.with_cookie = true});
  ASSERT_TRUE(x.Ok());
  std::vector<std::string> env{"XAUTHORITY=/dev/null", "WAYLAND_DISPLAY=",
                               std::string("DISPLAY=") + (c.display ? c.display : x.Name())};
  SpotsWindow spots(x, "display", env);
  EXPECT_EQ(spots.Process().Wait(kGenerous), 1);
  const std::string display = c.display ? c.display : x.Name();
  EXPECT_TRUE(SaidOneLine(spots, c.said)) << c.why;
  if (!display.empty()) {
    EXPECT_TRUE(SaidOneLine(spots, "display " + display)) << c.why;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Displays, SpotsWithoutAUsableDisplay,
    ::testing::Values(DisplayCase{"no server there", ":1999",
                                  "no X server there accepts the connection"},
                      DisplayCase{"a host that does not exist", "bogus:99", "cannot open display"},
                      DisplayCase{"not a display name", ":0.x", "not a display name"},
                      DisplayCase{"an empty DISPLAY is none", "",
                                  "no display (neither WAYLAND_DISPLAY nor DISPLAY is set)"},
                      DisplayCase{"the server refuses us", nullptr, "Authorization required"}),
    [](const auto& info) {
      std::string name;
      for (const char* p = info.param.why; *p != '\0'; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
      return name;
    });

TEST(SpotsOnAScreenThatDoesNotExist, SaysSoInOneLine) {
  XSession x(640, 480);
  ASSERT_TRUE(x.Ok());
  SpotsWindow spots(x, "screen", {"WAYLAND_DISPLAY=", "DISPLAY=" + x.Name() + ".7"});
  EXPECT_EQ(spots.Process().Wait(kGenerous), 1);
  EXPECT_TRUE(SaidOneLine(spots, "the display has no such screen"));
}

TEST(SpotsOnAFullServer, SaysSoInOneLineOfItsOwn) {
  XSession x(640, 480, {.window_manager = false, .server_args = {"-maxclients", "64"}});
  ASSERT_TRUE(x.Ok());
  x.FillWithClients();
  SpotsWindow spots(x, "full", {"WAYLAND_DISPLAY="});
  EXPECT_EQ(spots.Process().Wait(kGenerous), 1);
  EXPECT_TRUE(SaidOneLine(spots, "display " + x.Name() + ": Maximum number of clients reached"));
}

TEST(SpotsWithoutADisplay, SaysSoInOneLine) {
  XSession x(640, 480);
  SpotsWindow spots(x, "no-display", {"DISPLAY", "WAYLAND_DISPLAY"});
  EXPECT_EQ(spots.Process().Wait(kGenerous), 1);
  EXPECT_TRUE(SaidOneLine(spots, "no display (neither WAYLAND_DISPLAY nor DISPLAY is set)"));
}

// What a command prints on stdout, and its exit code.
std::pair<std::string, int> Output(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  char buffer[256];
  while (pipe != nullptr && std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  const int status = pipe != nullptr ? pclose(pipe) : -1;
  return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

TEST(SpotsCommandLine, AnswersHelpAndVersionWithoutAWindowAndRefusesTheRest) {
  // No display: had it tried to open a window, it would have failed.
  const std::string spots = "env -u DISPLAY -u WAYLAND_DISPLAY " SPOTS_PROGRAM;
  const auto [help, help_code] = Output(spots + " --help");
  EXPECT_EQ(help_code, 0);
  EXPECT_TRUE(help.starts_with("Usage: spots")) << help;
  EXPECT_NE(help.find("Alt+F4"), std::string::npos) << help;
  EXPECT_EQ(Output(spots + " --version"),
            (std::pair<std::string, int>{"spots " SPOTS_VERSION "\n", 0}));
  const auto [said, code] = Output(spots + " --full-screen 2>&1");
  EXPECT_EQ(code, 2);
  EXPECT_EQ(said, "spots: unknown argument '--full-screen' (see spots --help)\n");
  // Its stderr on the pipe, its stdout where the answer cannot go.
  for (const char* unwritable :
       {" --help 2>&1 >/dev/full", " --version 2>&1 >/dev/full", " --help 2>&1 >&-"}) {
    const auto [error, failed] = Output(spots + unwritable);
    EXPECT_EQ(failed, 1) << unwritable;
    EXPECT_TRUE(error.starts_with("spots: cannot write the answer: "))
        << unwritable << ": " << error;
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
  }
}

TEST(SpotsRenamed, NamesItselfByItsFileNameInEveryMessage) {
  char folder[] = "/tmp/spots-renamed-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string dots = std::string(folder) + "/dots";
  ASSERT_EQ(std::system(("cp " SPOTS_PROGRAM " " + dots).c_str()), 0);
  const std::string run = "env -u DISPLAY -u WAYLAND_DISPLAY " + dots;
  EXPECT_EQ(
      Output(run + " 2>&1"),
      (std::pair<std::string, int>{
          "dots: cannot open a window: no display (neither WAYLAND_DISPLAY nor DISPLAY is set)\n",
          1}));
  EXPECT_EQ(Output(run + " -x 2>&1"),
            (std::pair<std::string, int>{"dots: unknown argument '-x' (see dots --help)\n", 2}));
  EXPECT_EQ(Output(run + " --version").first, "dots " SPOTS_VERSION "\n");
  std::remove(dots.c_str());
  rmdir(folder);
}

TEST(SpotsStarting, OpensNoInputMethodAndNoDBus) {
  XSession x(640, 480);
  ASSERT_TRUE(x.Ok());
  // A dbus-launch of its own first on PATH, which leaves a mark when run; and a Compose
  // table without end, which an input method would read for ever.
  char folder[] = "/tmp/spots-no-dbus-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string mark = std::string(folder) + "/ran";
  const std::string launcher = std::string(folder) + "/dbus-launch";
  {
    std::ofstream script(launcher);
    script << "#!/bin/sh\ntouch " << mark << "\nexit 1\n";
  }
  ASSERT_EQ(chmod(launcher.c_str(), 0755), 0);
  SpotsWindow spots(x, "no-dbus",
                    {"DBUS_SESSION_BUS_ADDRESS", "XCOMPOSEFILE=/dev/zero",
                     "PATH=" + std::string(folder) + ":" + std::getenv("PATH")});
  EXPECT_TRUE(spots.WaitForPanel()) << spots.Errors();
  EXPECT_NE(access(mark.c_str(), F_OK), 0) << "dbus-launch was run";
  std::remove(mark.c_str());
  std::remove(launcher.c_str());
  rmdir(folder);
}

TEST(SpotsStarting, RefusesAWindowSystemItDoesNotKnowWithTwo) {
  XSession x(640, 480);
  for (const char* chosen : {"dummy", "X11", "x11,wayland", "wayland ", "sdl"}) {
    SpotsWindow spots(x, "chosen", {std::string("SPOTS_WINDOW_SYSTEM=") + chosen});
    EXPECT_EQ(spots.Process().Wait(kGenerous), 2) << chosen;
    EXPECT_TRUE(SaidOneLine(spots, std::string("SPOTS_WINDOW_SYSTEM=") + chosen)) << chosen;
  }
}

// X11 chosen over a compositor that is named, and a compositor that cannot be reached left
// for X11 silently; chosen, it is one line and exit 1.
TEST(SpotsStarting, TakesX11WhereChosenOrWhereNoCompositorAnswers) {
  XSession x(640, 480);
  ASSERT_TRUE(x.Ok());
  struct Case {
    const char* why;
    std::vector<std::string> env;
  } cases[] = {
      {"x11 chosen", {"SPOTS_WINDOW_SYSTEM=x11", "WAYLAND_DISPLAY=/nonexistent/socket"}},
      {"no such socket", {"WAYLAND_DISPLAY=/nonexistent/socket"}},
      {"no runtime folder", {"WAYLAND_DISPLAY=wayland-9", "XDG_RUNTIME_DIR"}},
      {"a path too long", {"WAYLAND_DISPLAY=/" + std::string(200, 'w')}},
  };
  for (const Case& c : cases) {
    SpotsWindow spots(x, "x11-taken", c.env);
    EXPECT_TRUE(spots.WaitForPanel()) << c.why << ": " << spots.Errors();
    EXPECT_EQ(spots.Errors(), "") << c.why;
    spots.Process().Signal(SIGTERM);
    spots.Process().Wait(kGenerous);
  }
  SpotsWindow chosen(x, "wayland-chosen",
                     {"SPOTS_WINDOW_SYSTEM=wayland", "WAYLAND_DISPLAY=/" + std::string(200, 'w')});
  EXPECT_EQ(chosen.Process().Wait(kGenerous), 1);
  EXPECT_TRUE(SaidOneLine(chosen, "its socket's path is 201 bytes long, and at most 107 can be"));
}

TEST(SpotsStarting, PutsDevNullWhereAStandardDescriptorIsClosed) {
  XSession x(640, 480);
  ASSERT_TRUE(x.Ok());
  ChildProcess spots({"sh", "-c", "exec " SPOTS_PROGRAM " <&- 2>&-"}, {x.EnvDisplay()});
  ASSERT_TRUE(x.WaitForPixel(0, 2, 0xFFFFFF, 10000)) << "no panel";
  for (int fd : {0, 2}) {
    char target[256] = "";
    const std::string link = "/proc/" + std::to_string(spots.Pid()) + "/fd/" + std::to_string(fd);
    ASSERT_GT(readlink(link.c_str(), target, sizeof target - 1), 0) << fd;
    EXPECT_STREQ(target, "/dev/null") << "descriptor " << fd;
  }
  ASSERT_EQ(x.Xdotool("key alt+F4"), 0);
  EXPECT_EQ(spots.Wait(kGenerous), 0) << "Alt+F4 still reaches it";
}

TEST(SpotsStarting, WithTooFewDescriptorsSaysWhyInOneLine) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' runtime needs descriptors of its own, and says so in lines "
                  "of its own when it has none";
#endif
  XSession x(640, 480);
  ASSERT_TRUE(x.Ok());
  // With the fewest, the dynamic loader fails before the program runs (how few depends on
  // the descriptors the test itself passes on); from some number on it runs.
  for (int limit = 4; limit <= 10; ++limit) {
    const TempFile errors("descriptors.stderr");
    ChildProcess spots(
        {"sh", "-c", "ulimit -n " + std::to_string(limit) + " && exec " SPOTS_PROGRAM},
        {x.EnvDisplay()}, errors.Path());
    const int code = spots.Wait(3000);
    if (code == -1 && spots.Running()) {  // it runs: that is fine too
      spots.Signal(SIGTERM);
      EXPECT_EQ(spots.Wait(kGenerous), 0) << limit;
      continue;
    }
    const std::string said = ReadFile(errors.Path());
    if (code == 127 && said.find("error while loading shared libraries") != std::string::npos)
      continue;
    EXPECT_EQ(code, 1) << "with " << limit << " descriptors";
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << limit << ": " << said;
    EXPECT_TRUE(said.starts_with("spots: ")) << said;
  }
}

// Xorg's dummy driver: one output, whose modes let the screen be one monitor wide or two,
// the second a RandR monitor of no output of its own.
constexpr const char* kDummyXorg = R"(Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 256000
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
  Modeline "1920x1080" 148.50 1920 2008 2052 2200 1080 1084 1089 1125 +hsync +vsync
  Modeline "3840x1080" 297.00 3840 4016 4104 4400 1080 1084 1089 1125 +hsync +vsync
  Modeline "2560x1024" 180.00 2560 2600 2640 2700 1024 1027 1030 1100 +hsync +vsync
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 3840 1080
    Modes "1920x1080"
  EndSubSection
EndSection
)";

TEST(SpotsOnAMonitorUnplugged, MovesOntoTheOneThatRemainsWithoutAWindowManager) {
  const TempFile config("dummy.conf");
  { std::ofstream(config.Path()) << kDummyXorg; }
  XSession x(1920, 1080, {.window_manager = false, .xorg_config = config.Path()});
  if (!x.Ok()) GTEST_SKIP() << "no Xorg with the dummy driver here (it needs root)";
  x.Run("xrandr --fb 3840x1080 --output DUMMY0 --mode 3840x1080");
  x.Run("xrandr --setmonitor left 1920/508x1080/286+0+0 DUMMY0");
  x.Run("xrandr --setmonitor right 1920/508x1080/286+1920+0 none");
  ASSERT_NE(x.Run("xrandr --listmonitors").find("Monitors: 2"), std::string::npos);
  ASSERT_EQ(x.Xdotool("mousemove 2500 500"), 0);
  SpotsWindow spots(x, "unplugged");
  ASSERT_TRUE(x.WaitForPixel(1920, 2, 0xFFFFFF)) << "no panel on the right; " << spots.Errors();
  ASSERT_EQ(x.Xdotool("mousemove 2300 300 click 1"), 0);
  ASSERT_TRUE(x.WaitForPixel(2300, 300, 0xFFFFFF));
  // The right one unplugged: the screen shrinks to the left one.
  x.Run("xrandr --delmonitor right");
  x.Run("xrandr --output DUMMY0 --mode 1920x1080 --fb 1920x1080");
  EXPECT_TRUE(x.WaitForPixel(0, 2, 0xFFFFFF)) << "the panel on the left one";
  EXPECT_TRUE(x.WaitForPixel(380, 300, 0xFFFFFF)) << "and the spot, where it was in the window";
  const std::string geometry = x.Run("xdotool search --name Form1 getwindowgeometry");
  EXPECT_NE(geometry.find("Position: 0,0"), std::string::npos) << geometry;
  EXPECT_NE(geometry.find("Geometry: 1920x1080"), std::string::npos) << geometry;
  EXPECT_TRUE(spots.Process().Running()) << spots.Errors();
}

// Without a window manager the maximised window is its own to keep so: it follows the
// screen through each change of mode, its spots at their pixels (what a shrink cut off comes
// back as the screen grows), and a click beyond the old size places a spot.
TEST(SpotsWithoutAWindowManager, FillsTheScreenThroughEveryModeChange) {
  XSession x(2560, 1920, {.window_manager = false});
  ASSERT_TRUE(x.Ok());
  // Xvfb's screen may shrink from the size it started at and grow back up to it.
  x.Run("xrandr --output screen --off --fb 1920x1080");
  ASSERT_EQ(x.Run("xdotool getdisplaygeometry"), "1920 1080\n");
  SpotsWindow spots(x, "modes");
  ASSERT_TRUE(spots.WaitForPanel()) << spots.Errors();
  ASSERT_EQ(x.Xdotool("mousemove 300 300 click 1"), 0);
  ASSERT_TRUE(x.WaitForPixel(300, 300, 0xFFFFFF));
  using Point = std::pair<int, int>;
  struct Change {
    int width, height;
    Point click;               // beyond every size before
    std::vector<Point> spots;  // shown after it
  };
  const Change changes[] = {
      {2560, 1440, {2300, 1300}, {{300, 300}}},
      {800, 600, {}, {{300, 300}}},
      {1920, 1080, {1700, 900}, {{300, 300}}},
      {1080, 1920, {500, 1700}, {{300, 300}}},
      {2560, 1440, {}, {{300, 300}, {2300, 1300}, {1700, 900}}},
  };
  for (const Change& c : changes) {
    const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
    x.Run("xrandr --fb " + size);
    ASSERT_TRUE(WaitUntil([&] {
      return x.WindowSize("Form1") == std::pair{c.width, c.height};
    })) << "not "
        << size << "; " << spots.Errors();
    if (const auto [cx, cy] = c.click; cx != 0) {
      x.FakeClick(cx, cy);
      EXPECT_TRUE(x.WaitForPixel(cx, cy, 0xFFFFFF)) << "a click at " << size;
    }
    EXPECT_TRUE(x.WaitForPixel(0, 2, 0xFFFFFF)) << "the panel at " << size;
    for (const auto& [sx, sy] : c.spots)
      EXPECT_TRUE(x.WaitForPixel(sx, sy, 0xFFFFFF)) << sx << "," << sy << " at " << size;
  }
  EXPECT_TRUE(spots.Process().Running()) << spots.Errors();
}

// The same through a real mode change of a monitor: Xorg's dummy driver, its one output.
TEST(SpotsWithoutAWindowManager, FollowsItsMonitorsNewMode) {
  const TempFile config("dummy.conf");
  { std::ofstream(config.Path()) << kDummyXorg; }
  XSession x(1920, 1080, {.window_manager = false, .xorg_config = config.Path()});
  if (!x.Ok()) GTEST_SKIP() << "no Xorg with the dummy driver here (it needs root)";
  SpotsWindow spots(x, "dummy-mode");
  ASSERT_TRUE(spots.WaitForPanel()) << spots.Errors();
  x.Run("xrandr --output DUMMY0 --mode 2560x1024");
  ASSERT_TRUE(WaitUntil([&] {
    return x.WindowSize("Form1") == std::pair{2560, 1024};
  })) << spots.Errors();
  x.FakeClick(2300, 900);
  EXPECT_TRUE(x.WaitForPixel(2300, 900, 0xFFFFFF)) << "a spot beyond the old mode";
  EXPECT_TRUE(spots.Process().Running()) << spots.Errors();
}

// mutter, compositing, showed the frame of before a mode change until the window next
// changed: everything 56 pixels lower (1080 - 1024), the panel and the spots with it.
// At 8K the black around the first frame follows a band at a time for a while: clicks from
// the first frame on each show their spot at once, none held back until the next input.
TEST(SpotsOnAnEightKScreen, ShowsEveryClickWhileItsFirstBlackFollows) {
  XSession x(7680, 4320, {.window_manager = false});
  ASSERT_TRUE(x.Ok());
  // Ten starts: a click lands in a band's moment only now and then.
  for (int start = 0; start < 10; ++start) {
    SpotsWindow spots(x, "8k-clicks");
    ASSERT_TRUE(spots.WaitForPanel()) << spots.Errors();
    for (int i = 0; i < 40; ++i) {
      const int cx = 150 + i % 8 * 231, cy = 150 + i / 8 * 210;
      x.FakeClick(cx, cy);
      // A click held back waits for input that never comes, however long; a slow one shows
      // well within this on two busy cores, and within 5 s all but once (a full run beside
      // half as many busy processes as cores).
      if (x.WaitForPixel(cx, cy, 0xFFFFFF, 4 * kGenerous)) continue;
      // Which it was: a held click shows at the next input.
      x.FakeClick(1, 1, 2);
      const bool held = x.WaitForPixel(cx, cy, 0xFFFFFF, kGenerous);
      FAIL() << "start " << start << ", click " << i
             << (held ? " held until the next input" : " not shown, even after more input");
    }
    spots.Process().Signal(SIGTERM);
    ASSERT_EQ(spots.Process().Wait(kGenerous), 0);
  }
}

TEST(SpotsUnderMutter, ShowsItsPictureInPlaceAfterAModeChange) {
  if (std::system("command -v mutter >/dev/null") != 0) GTEST_SKIP() << "no mutter here";
  const TempFile config("dummy.conf");
  { std::ofstream(config.Path()) << kDummyXorg; }
  XSession x(1920, 1080, {.window_manager = false, .xorg_config = config.Path()});
  if (!x.Ok()) GTEST_SKIP() << "no Xorg with the dummy driver here (it needs root)";
  const TempFile mutter_log("mutter.log");
  ChildProcess mutter({"mutter", "--x11", "--replace"}, {x.EnvDisplay()}, mutter_log.Path());
  bool managing = false;
  for (int i = 0; i < 1000 && !managing; ++i) {
    managing = x.Run("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos;
    if (!managing) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!managing) GTEST_SKIP() << "mutter did not start: " << ReadFile(mutter_log.Path());
  // Its compositor up too: it owns the screen's compositing selection.
  ASSERT_TRUE(WaitUntil([&] { return x.SelectionOwned("_NET_WM_CM_S0"); }))
      << ReadFile(mutter_log.Path());
  SpotsWindow spots(x, "mutter");
  ASSERT_TRUE(spots.WaitForPanel()) << spots.Errors();
  ASSERT_EQ(x.Xdotool("mousemove 300 300 click 1"), 0);
  ASSERT_TRUE(x.WaitForPixel(300, 300, 0xFFFFFF));
  x.Run("xrandr --output DUMMY0 --mode 2560x1024");
  ASSERT_EQ(x.Run("xdotool getdisplaygeometry"), "2560 1024\n");
  // mutter maximises the window to the new screen, which on a busy machine may take it
  // seconds; Spots then shows its picture of that size.
  ASSERT_TRUE(WaitUntil(
      [&] {
        return x.WindowSize("Form1") == std::pair{2560, 1024};
      },
      20000))
      << "maximised to the new mode";
  const auto in_place = [&] {
    return x.Pixel(0, 2) == 0xFFFFFF && x.Pixel(300, 300) == 0xFFFFFF && x.Pixel(0, 60) == 0 &&
           x.Pixel(300, 420) == 0 && x.Pixel(2500, 1000) == 0;
  };
  bool settled = WaitUntil(in_place, 20000);
  EXPECT_EQ(x.Pixel(0, 2), 0xFFFFFFu) << "the panel in its place";
  EXPECT_EQ(x.Pixel(300, 300), 0xFFFFFFu) << "and the spot in its";
  EXPECT_EQ(x.Pixel(0, 60), 0u) << "not 56 lower";
  EXPECT_EQ(x.Pixel(300, 420), 0u);
  EXPECT_EQ(x.Pixel(2500, 1000), 0u) << "black where the screen grew";
  // And it stays so: nothing that comes later takes it away.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (settled && std::chrono::steady_clock::now() < until) settled = in_place();
  EXPECT_TRUE(settled) << "the picture left its place again";
  EXPECT_TRUE(spots.Process().Running()) << spots.Errors();
}

// From some call on, every allocation fails (a preloaded allocator that fails from the Nth
// call). Where the program's own call is the first to fail, it says so in one line and
// ends with 1; where a library's is, what the library does is its own (see the README).
TEST(SpotsOutOfMemory, SaysSoInOneLineWhereItsOwnAllocationFailsFirst) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer brings an allocator of its own";
#endif
  XSession x(640, 480);
  ASSERT_TRUE(x.Ok());
  const TempFile report_file("allocations.report");
  const std::string& report = report_file.Path();
  int own = 0;
  std::string libraries;
  // Every 7th call through start-up (about 300 allocations), then, more sparsely, on
  // through clicks.
  for (int from = 1; from < 1000; from += from < 400 ? 7 : 83) {
    std::remove(report.c_str());
    SpotsWindow spots(x, "out-of-memory",
                      {"LD_PRELOAD=" SPOTS_FAILING_ALLOCATOR,
                       "SPOTS_FAIL_ALLOCATIONS_FROM=" + std::to_string(from),
                       "SPOTS_FAIL_ALLOCATIONS_REPORT=" + report});
    int code = -1;
    for (int i = 0; i < 300 && code == -1 && x.Pixel(0, 2) != 0xFFFFFF; ++i)
      code = spots.Process().Wait(10);
    if (code == -1 && spots.Process().Running()) {
      // Started: spots and clears until memory runs out.
      for (int i = 0; i < 10 && spots.Process().Running(); ++i)
        x.Xdotool("mousemove " + std::to_string(100 + 210 * (i % 3)) + " 250 click 1 click 3");
      code = spots.Process().Wait(1000);
    }
    const std::string first = ReadFile(report);
    if (!first.starts_with("own")) {
      if (!first.empty()) libraries += std::to_string(from) + ": " + first;
      continue;
    }
    ++own;
    EXPECT_EQ(code, 1) << "first failing from call " << from << ": " << spots.Errors();
    EXPECT_EQ(spots.Errors(), "spots: out of memory\n") << "from call " << from;
  }
  EXPECT_GT(own, 0) << "no sample had the program's own allocation fail first";
  RecordProperty("library_first", libraries);
}

// Spots on screens of other depths: 30 bits exact, 16 as near as its channels allow, 8 a
// start-up failure.
// Each with and without shared memory for the picture (a remote display has none), and with
// a server that refuses to attach it (one of another user, or of another machine).
struct Screen {
  int depth;
  bool shared_memory;
  bool server_of_another_user = false;
};
class SpotsOnADepth : public ::testing::TestWithParam<Screen> {};

TEST_P(SpotsOnADepth, DrawsItsColours) {
  std::vector<std::string> server_args;
  if (!GetParam().shared_memory) server_args = {"-extension", "MIT-SHM"};
  if (GetParam().server_of_another_user && geteuid() != 0)
    GTEST_SKIP() << "only root can start a server as another user";
  XSession x(1024, 768,
             {.depth = GetParam().depth,
              .server_args = server_args,
              .server_of_another_user = GetParam().server_of_another_user});
  ASSERT_TRUE(x.Ok());
  SpotsWindow spots(x, "depth");
  ASSERT_TRUE(spots.WaitForPanel()) << spots.Errors();
  // Within half a step of the screen's channels.
  const int tolerance = x.ChannelBits() >= 8 ? 0 : (255 / ((1 << x.ChannelBits()) - 1) + 1) / 2;
  auto near = [&](std::uint32_t shown, std::uint32_t want) {
    for (int shift : {0, 8, 16})
      if (std::abs(static_cast<int>(shown >> shift & 0xFF) -
                   static_cast<int>(want >> shift & 0xFF)) > tolerance)
        return false;
    return true;
  };
  ASSERT_EQ(x.Xdotool("key 1 mousemove 300 300 click 1"), 0);
  for (int i = 0; i < 500 && !near(x.Pixel(300, 300), 0x00FFFF); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(near(x.Pixel(300, 300), 0x00FFFF))
      << std::hex << x.Pixel(300, 300) << " at the centre";
  EXPECT_TRUE(near(x.Pixel(350, 300), 0x007F7F)) << std::hex << x.Pixel(350, 300) << " 50 out";
  EXPECT_TRUE(near(x.Pixel(399, 300), 0x000303)) << std::hex << x.Pixel(399, 300) << " the rim";
  EXPECT_EQ(x.Pixel(400, 300), 0u);
  EXPECT_TRUE(near(x.Pixel(5, 6), 0xFF0000)) << "red's digit, switched off";
  ASSERT_EQ(x.Xdotool("click 3"), 0);
  for (int i = 0; i < 500 && x.Pixel(300, 300) != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(x.Pixel(300, 300), 0u) << "cleared";
  EXPECT_TRUE(spots.Process().Running()) << spots.Errors();
  EXPECT_EQ(spots.Errors(), "") << "no error, nor a refused attach reported as one";
}

INSTANTIATE_TEST_SUITE_P(Depths, SpotsOnADepth,
                         ::testing::Values(Screen{24, true}, Screen{30, true}, Screen{16, true},
                                           Screen{24, false}, Screen{16, false},
                                           Screen{24, true, true}),
                         [](const auto& info) {
                           return "Depth" + std::to_string(info.param.depth) +
                                  (info.param.shared_memory ? "" : "WithoutSharedMemory") +
                                  (info.param.server_of_another_user ? "OnAServerOfAnotherUser"
                                                                     : "");
                         });

TEST(SpotsOnADepthOf8, DoesNotStart) {
  XSession x(640, 480, {.depth = 8});
  ASSERT_TRUE(x.Ok());
  SpotsWindow spots(x, "depth8");
  EXPECT_EQ(spots.Process().Wait(kGenerous), 1);
  EXPECT_TRUE(SaidOneLine(spots, "depth of 8 bits is not supported"));
}

TEST(SpotsWindowIcon, IsTheSpotIcon) {
  XSession x(640, 480);
  ASSERT_TRUE(x.Ok());
  SpotsWindow spots(x, "icon");
  ASSERT_TRUE(spots.WaitForPanel()) << spots.Errors();
  // Given once the first frame is out.
  std::string icon;
  EXPECT_TRUE(WaitUntil([&] {
    icon = x.Run("xprop -id $(xdotool search --name Form1) _NET_WM_ICON");
    return icon.find("Icon (64 x 64)") != std::string::npos;
  })) << icon.substr(0, 200);
}

TEST(SpotsOnTwoMonitors, OpensMaximisedOnTheOneUnderThePointer) {
  // Two monitors that only Xinerama tells apart; the nested server keeps its pointer on the
  // first one's centre.
  XSession host(1700, 700, {.window_manager = false});
  ASSERT_TRUE(host.Ok());
  XSession x(1600, 600, {.nested_in = host.Name(), .monitors = 2});
  ASSERT_TRUE(x.Ok());
  SpotsWindow spots(x, "monitors");
  ASSERT_TRUE(spots.WaitForPanel()) << spots.Errors();
  const std::string geometry = x.Run("xdotool search --name Form1 getwindowgeometry");
  EXPECT_NE(geometry.find("Position: 0,0"), std::string::npos) << geometry;
  EXPECT_NE(geometry.find("Geometry: 800x600"), std::string::npos) << "not across both\n"
                                                                   << geometry;
  ASSERT_EQ(x.Xdotool("click 1"), 0);
  EXPECT_TRUE(x.WaitForPixel(400, 300, 0xFFFFFF)) << "a spot under the pointer";
}

}  // namespace

// The window's geometry as xdotool tells it, once it tells `wanted`; as it is after 5 s
// where it never does.
static std::string GeometryOnceItHas(XSession& x, const std::string& wanted) {
  std::string geometry;
  WaitUntil(
      [&] {
        geometry = x.Run("xdotool search --name Form1 getwindowgeometry");
        return geometry.find(wanted) != std::string::npos;
      },
      5000);
  return geometry;
}

// A window manager's restore shows the form's restored client area, 688 by 446 at 273,116.
TEST(SpotsUnderOpenbox, RestoresToTheFormsRestoredPlaceAndSize) {
  setenv("SPOTS_TEST_WM", "openbox", 1);
  XSession x(1280, 1024);
  unsetenv("SPOTS_TEST_WM");
  if (!x.Ok()) GTEST_SKIP() << "no openbox here";
  SpotsWindow spots(x, "restore");
  ASSERT_TRUE(spots.WaitForPanel()) << spots.Errors();
  ASSERT_TRUE(x.SetMaximised("Form1", false));
  const std::string geometry = GeometryOnceItHas(x, "Geometry: 688x446");
  EXPECT_NE(geometry.find("Position: 273,116"), std::string::npos) << geometry;
  EXPECT_NE(geometry.find("Geometry: 688x446"), std::string::npos) << geometry;
}

// Restored on the monitor it was maximised on: the form's place counts from that monitor's
// corner, not the screen's.
TEST(SpotsUnderOpenboxOnTwoMonitors, RestoresToItsPlaceOnTheSecondMonitor) {
  XSession host(1700, 700, {.window_manager = false});
  ASSERT_TRUE(host.Ok());
  setenv("SPOTS_TEST_WM", "openbox", 1);
  XSession x(1600, 600, {.nested_in = host.Name(), .monitors = 2});
  unsetenv("SPOTS_TEST_WM");
  if (!x.Ok()) GTEST_SKIP() << "no openbox here";
  ASSERT_EQ(x.Xdotool("mousemove 1200 300"), 0);
  SpotsWindow spots(x, "restore-second");
  std::string geometry = GeometryOnceItHas(x, "Position: 800,0");
  ASSERT_NE(geometry.find("Position: 800,0"), std::string::npos)
      << "maximised on the second monitor\n"
      << geometry << spots.Errors();
  ASSERT_TRUE(x.SetMaximised("Form1", false));
  geometry = GeometryOnceItHas(x, "Geometry: 688x446");
  EXPECT_NE(geometry.find("Position: 1073,116"), std::string::npos) << geometry;
  EXPECT_NE(geometry.find("Geometry: 688x446"), std::string::npos) << geometry;
}
