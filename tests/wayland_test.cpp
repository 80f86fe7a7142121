// SPDX-License-Identifier: MIT
// The real program on Wayland: natively (no DISPLAY) and through Xwayland, under a weston
// nested in a private Xvfb, driven by xdotool there and read off its screen.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "spots_window.h"

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF, kBlack = 0, kRed = 0xFF0000;

struct Compositor {
  // weston on the host's screen, with its X11 backend, software rendering and a real seat.
  // At `scale`, its output is the host's screen in device pixels, and half as many points.
  // `ini`: lines of weston.ini, the keyboard's section among them.
  Compositor(XSession& host, bool xwayland, const char* backend = "x11-backend.so", int scale = 1,
             const std::string& ini = "")
      : runtime(folder.Path()), socket("spots-test-" + std::to_string(getpid())) {
    {
      std::ofstream config(runtime + "/weston.ini");
      config << ini;
    }
    std::vector<std::string> args{"weston",
                                  std::string("--backend=") + backend,
                                  "--use-pixman",
                                  "--width=" + std::to_string(host.Width() / scale),
                                  "--height=" + std::to_string(host.Height() / scale),
                                  "--scale=" + std::to_string(scale),
                                  "--socket=" + socket,
                                  "--log=" + runtime + "/weston.log",
                                  "--config=" + runtime + "/weston.ini"};
    if (xwayland) args.push_back("--xwayland");
    weston = std::make_unique<ChildProcess>(
        args, std::vector<std::string>{host.EnvDisplay(), "XDG_RUNTIME_DIR=" + runtime,
                                       "WAYLAND_DISPLAY"});
    for (int i = 0; i < 1000 && !Ready(xwayland); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Its shell is up once its panel shows along the top of the screen.
    if (std::string(backend) == "x11-backend.so")
      for (int i = 0; i < 1000 && (host.Pixel(host.Width() / 2, 5) & 0xFFFFFF) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  bool Ready(bool xwayland) {
    struct stat st {};
    if (stat((runtime + "/" + socket).c_str(), &st) != 0) return false;
    if (!xwayland) return true;
    // Xwayland's display, once weston has said it.
    const std::string log = ReadFile(runtime + "/weston.log");
    const std::size_t at = log.find("xserver listening on display ");
    if (at == std::string::npos) return false;
    x_display = log.substr(at + 29, log.find('\n', at) - at - 29);
    return true;
  }
  // What a client of it is started with.
  std::vector<std::string> Env() const {
    if (!x_display.empty()) return {"DISPLAY=" + x_display, "WAYLAND_DISPLAY"};
    return {"DISPLAY", "WAYLAND_DISPLAY=" + socket, "XDG_RUNTIME_DIR=" + runtime};
  }
  ScratchFolder folder{"xdg"};  // goes last, once weston has
  std::string runtime, socket, x_display;
  std::unique_ptr<ChildProcess> weston;
};

class SpotsOnWayland : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.Ok());
    ASSERT_TRUE(weston.weston->Running()) << ReadFile(weston.runtime + "/weston.log");
    // weston's X11 backend moves its pointer by the host's relative motion: in the corner
    // both agree, and from there on they move alike. Then mid-screen, where the launcher's
    // tooltip does not cover the panel.
    host.Xdotool("mousemove 0 0");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    host.Xdotool("mousemove " + std::to_string(host.Width() / 2) + " " +
                 std::to_string(host.Height() / 2));
    spots = std::make_unique<SpotsWindow>(host, GetParam() ? "xwayland" : "wayland", weston.Env());
    // The window lies below weston's panel.
    top = spots->WaitForPanelTop(120);
    ASSERT_GE(top, 0) << "no panel; " << spots->Errors();
  }
  void Send(const std::string& what) { ASSERT_EQ(host.Xdotool(what), 0); }
  bool WaitFor(int x, int y, std::uint32_t rgb) { return host.WaitForPixel(x, top + y, rgb); }

  XSession host{1024, 768, {.window_manager = false}};
  Compositor weston{host, GetParam()};
  std::unique_ptr<SpotsWindow> spots;
  int top = -1;
};

TEST_P(SpotsOnWayland, PlacesSpotsUnderThePointerSwitchesAndClears) {
  // As a user does: the pointer enters the window, then clicks.
  Send("mousemove 500 " + std::to_string(top + 400));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  Send("click 1");
  // Beside the pointer, which weston draws over the centre.
  ASSERT_TRUE(WaitFor(490, 400, 0xE5E5E5)) << "10 from the centre";
  EXPECT_EQ(host.Pixel(450, top + 400), 0x7F7F7Fu) << "50 from the centre";
  EXPECT_EQ(host.Pixel(401, top + 400), 0x030303u) << "the rim";
  EXPECT_EQ(host.Pixel(400, top + 400), kBlack);
  Send("key 1");
  ASSERT_TRUE(WaitFor(5, 6, kRed)) << "red switched off";
  Send("key KP_2");
  ASSERT_TRUE(WaitFor(15, 6, kRed)) << "the keypad's 2 with Num Lock";
  Send("mousemove 800 " + std::to_string(top + 300) + " click 1");
  ASSERT_TRUE(WaitFor(790, 300, 0x0000E5)) << "a blue spot";
  Send("click 3");
  ASSERT_TRUE(WaitFor(450, 400, kBlack)) << "cleared";
  EXPECT_TRUE(spots->Process().Running());
}

// Clicks in quick succession: each show goes to the buffer the compositor let go of, and
// every spot is in the buffer shown last, whichever buffer each was drawn on.
TEST_P(SpotsOnWayland, KeepsEverySpotThroughQuickClicks) {
  // Eight places 220 and 230 apart: more than the spacing rule asks.
  auto place = [](int i) { return std::pair{110 + i % 4 * 220, 250 + i / 4 * 230}; };
  // As a user does: the pointer enters the window first; then the clicks, one after another.
  Send("mousemove " + std::to_string(place(0).first) + " " + std::to_string(top + place(0).second));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  std::string clicks = "click 1";
  for (int i = 1; i < 8; ++i)
    clicks += " mousemove " + std::to_string(place(i).first) + " " +
              std::to_string(top + place(i).second) + " click 1";
  Send(clicks);
  // 50 left of each centre, where weston's pointer is not.
  for (int i = 0; i < 8; ++i)
    EXPECT_TRUE(WaitFor(place(i).first - 50, place(i).second, 0x7F7F7F)) << "spot " << i;
  Send("key 1");
  ASSERT_TRUE(WaitFor(5, 6, kRed));
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(host.Pixel(place(i).first - 50, top + place(i).second), 0x7F7F7Fu)
        << "spot " << i << " kept in the next buffer shown";
}

TEST_P(SpotsOnWayland, SitsIdleWithoutInput) {
  const long long before = spots->Process().CpuNs();
  ASSERT_GE(before, 0);
  std::this_thread::sleep_for(std::chrono::seconds(2));
  EXPECT_LT(spots->Process().CpuNs() - before, 20'000'000) << "CPU ns in 2 s without input";
}

TEST_P(SpotsOnWayland, AltF4EndsItWithZero) {
  Send("key alt+F4");
  EXPECT_EQ(spots->Process().Wait(5000), 0) << spots->Errors();
}

TEST_P(SpotsOnWayland, TheCompositorGoingAwayEndsItWithOneLineAndOne) {
  weston.weston.reset();
  EXPECT_EQ(spots->Process().Wait(5000), 1);
  const auto lines = spots->ErrorLines();
  ASSERT_FALSE(lines.empty());
  // Through Xwayland the window may be gone a moment before the connection is, and Spots may
  // learn of that first (seen on two busy cores): either is the one line of such an end.
  const bool lost = lines.back().find("lost the connection") != std::string::npos;
  const bool destroyed =
      GetParam() && lines.back().find("the window was destroyed") != std::string::npos;
  EXPECT_TRUE(lost || destroyed) << spots->Errors();
}

INSTANTIATE_TEST_SUITE_P(NativeAndXwayland, SpotsOnWayland, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Xwayland" : "Native"; });

// Where a desktop names both a compositor and Xwayland's display, Spots is native: on an
// output of scale 2 or 3 it draws in device pixels, a spot of radius 100 of them, exact, not
// one of 100 points that the compositor scales and blurs.
class SpotsOnAScaledWaylandOutput : public ::testing::TestWithParam<int> {};

TEST_P(SpotsOnAScaledWaylandOutput, DrawsInDevicePixelsNatively) {
  const int scale = GetParam();
  XSession host(1020, 768, {.window_manager = false});
  ASSERT_TRUE(host.Ok());
  Compositor weston(host, false, "x11-backend.so", scale);
  ASSERT_TRUE(weston.weston->Running()) << ReadFile(weston.runtime + "/weston.log");
  // As above: the pointers agree from the corner on; mid-screen the launcher's tooltip is
  // not over the panel.
  host.Xdotool("mousemove 0 0");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  host.Xdotool("mousemove 510 384");
  std::vector<std::string> env = weston.Env();
  env[0] = host.EnvDisplay();  // Xwayland's DISPLAY, as a desktop sets both
  SpotsWindow spots(host, "scaled", env);
  const int top = spots.WaitForPanelTop(240);
  ASSERT_GE(top, 0) << "no panel; " << spots.Errors();
  EXPECT_GT(top, 0) << "below weston's panel, not an X window over weston";
  EXPECT_EQ(host.Pixel(29, top + 15), kWhite) << "the panel at its pixel size, 30 by 14";
  EXPECT_EQ(host.Pixel(29, top + 16), kBlack);
  EXPECT_NE(host.Pixel(30, top + 15), kWhite);
  ASSERT_EQ(host.Xdotool("mousemove 500 " + std::to_string(top + 400)), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_EQ(host.Xdotool("click 1"), 0);
  ASSERT_TRUE(host.WaitForPixel(490, top + 400, 0xE5E5E5)) << "10 from the centre";
  EXPECT_EQ(host.Pixel(450, top + 400), 0x7F7F7Fu) << "50 from the centre";
  EXPECT_EQ(host.Pixel(401, top + 400), 0x030303u) << "the rim";
  EXPECT_EQ(host.Pixel(400, top + 400), kBlack) << "and no further";
  // Above and left of the centre, where the compositor's pointer, drawn from its tip down
  // and right at the output's scale, is not.
  EXPECT_EQ(host.Pixel(500, top + 350), 0x7F7F7Fu) << "50 above the centre";
  EXPECT_EQ(host.Pixel(500, top + 301), 0x030303u) << "the rim at the top";
  EXPECT_TRUE(spots.Process().Running()) << spots.Errors();
}

INSTANTIATE_TEST_SUITE_P(Scales, SpotsOnAScaledWaylandOutput, ::testing::Values(2, 3),
                         [](const auto& info) { return "Scale" + std::to_string(info.param); });

// weston with two outputs, at scale 1 and at 2, side by side on the host. The window is
// drawn at the scale of the output it shows on, exact in its device pixels: opened with the
// pointer on the second, it shows there at 2, its first frame made before the compositor
// said where it shows; at the first click weston 10 moves it to its first output, telling it
// the enter of that output and no leave of the other, and it shows there at 1, the spot of
// that click at its pixels (a weston that leaves it where it is shows it at 2 still).
TEST(SpotsOnTwoWaylandOutputs, DrawsAtTheScaleOfTheOutputItShowsOn) {
  XSession host(3840, 1440, {.window_manager = false});
  ASSERT_TRUE(host.Ok());
  const ScratchFolder folder("two-outputs");
  const std::string& runtime = folder.Path();
  const std::string socket = "spots-two-" + std::to_string(getpid());
  {
    std::ofstream config(runtime + "/weston.ini");
    config << "[output]\nname=X1\nscale=1\n[output]\nname=X2\nscale=2\n";
  }
  ChildProcess weston({"weston", "--backend=x11-backend.so", "--use-pixman", "--output-count=2",
                       "--width=1280", "--height=720", "--socket=" + socket,
                       "--log=" + runtime + "/weston.log", "--config=" + runtime + "/weston.ini"},
                      {host.EnvDisplay(), "XDG_RUNTIME_DIR=" + runtime, "WAYLAND_DISPLAY"});
  // Both outputs' windows open at the host's corner, X2's 2560 by 1440 over X1's 1280 by
  // 720. Once X2's shell shows its panel, X2's window goes right of X1's.
  const auto shows = [&](int x) {
    return WaitUntil([&] { return (host.Pixel(x, 5) & 0xFFFFFF) != 0; });
  };
  ASSERT_TRUE(shows(2000)) << ReadFile(runtime + "/weston.log");
  ASSERT_EQ(host.Run("xdotool windowmove $(xwininfo -root -children | awk '/- X2\"/ {print $1}') "
                     "1280 0 && echo moved"),
            "moved\n");
  ASSERT_TRUE(shows(640)) << "X1's shell";
  ASSERT_TRUE(shows(3000)) << "X2's shell, right of X1";
  // weston's X11 backend moves its pointer by the host's relative motion: from the corner
  // on, both agree.
  host.Xdotool("mousemove 0 0");
  host.Xdotool("mousemove 2180 700");
  // Its events on stderr: the pointer's, to see a move arrive.
  SpotsWindow spots(host, "two-outputs",
                    {"DISPLAY", "WAYLAND_DISPLAY=" + socket, "XDG_RUNTIME_DIR=" + runtime,
                     "WAYLAND_DEBUG=client"});
  // libwayland names an object wl_pointer@14 up to 1.21 and wl_pointer#14 from 1.22 on.
  const auto pointer_events = [&] {
    const std::string log = spots.Errors();
    std::size_t n = 0;
    for (std::size_t at = log.find(" wl_pointer"); at != std::string::npos;
         at = log.find(" wl_pointer", at + 1))
      if (const std::size_t dot = log.find('.', at);
          dot != std::string::npos && (log[at + 11] == '@' || log[at + 11] == '#') &&
          (log.compare(dot, 7, ".enter(") == 0 || log.compare(dot, 8, ".motion(") == 0))
        ++n;
    return n;
  };
  // On X2, below its shell's panel; or on X1, where weston moved it already (seen once on
  // a busy machine).
  int top = -1, opened_on = 1280;
  for (int i = 0; i < 100 && top < 0; ++i)
    for (const int left : {1280, 0})
      if (top < 0 && (top = spots.WaitForPanelTop(240, 50, left)) >= 0) opened_on = left;
  ASSERT_GE(top, 0) << "no panel of 30 by 14 on either output; " << spots.Errors();
  EXPECT_EQ(host.Pixel(opened_on + 29, top + 15), kWhite);
  EXPECT_NE(host.Pixel(opened_on + 30, top + 15), kWhite);
  const std::size_t before = pointer_events();
  ASSERT_EQ(host.Xdotool("mousemove " + std::to_string(opened_on + 500) + " " +
                         std::to_string(top + 400)),
            0);
  // The click once the pointer's move has reached the window.
  ASSERT_TRUE(WaitUntil([&] { return pointer_events() > before; })) << spots.Errors();
  ASSERT_EQ(host.Xdotool("click 1"), 0);
  // The spot at the window's pixel (500, 400), on the output it then shows on.
  int left = -1, at = -1;
  for (int i = 0; i < 200 && left < 0; ++i)
    for (const int l : {0, 1280})
      if (const int t = spots.WaitForPanelTop(240, 20, l);
          left < 0 && t >= 0 && host.Pixel(l + 450, t + 400) == 0x7F7F7F)
        std::tie(left, at) = std::pair{l, t};
  ASSERT_GE(left, 0) << "no spot of radius 100 device pixels on either output; " << spots.Errors();
  EXPECT_EQ(host.Pixel(left + 401, at + 400), 0x030303u) << "the rim";
  EXPECT_EQ(host.Pixel(left + 400, at + 400), kBlack) << "and no further";
  EXPECT_EQ(host.Pixel(left + 500, at + 350), 0x7F7F7Fu) << "50 above the centre";
  EXPECT_TRUE(spots.Process().Running()) << spots.Errors();
}

// Keys act by their place under the compositor's own layout, and a held key repeats as
// the compositor says, each repeat acting as a press.
TEST(SpotsOnWaylandKeys, ActByPlaceUnderAnyLayoutAndRepeat) {
  for (const char* layout : {"de", "fr"}) {
    XSession host(640, 480, {.window_manager = false});
    ASSERT_TRUE(host.Ok());
    Compositor weston(
        host, false, "x11-backend.so", 1,
        std::string("[keyboard]\nkeymap_layout=") + layout + "\nrepeat-delay=300\nrepeat-rate=1\n");
    ASSERT_TRUE(weston.weston->Running()) << ReadFile(weston.runtime + "/weston.log");
    host.Run("xset r off");  // the repeats are the program's, not the host's
    SpotsWindow spots(host, std::string("keys-") + layout, weston.Env());
    const int top = spots.WaitForPanelTop(120);
    ASSERT_GE(top, 0) << "no panel; " << spots.Errors();
    // The digit row's first key, which fr prints as &.
    ASSERT_EQ(host.Xdotool("keydown 1"), 0);
    EXPECT_TRUE(host.WaitForPixel(5, top + 6, kRed)) << layout << ": red off by the press";
    bool on_again = false;  // the cell no longer red
    for (int i = 0; i < 300 && !on_again; ++i) {
      on_again = host.Pixel(5, top + 6) != kRed;
      if (!on_again) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(on_again) << layout << ": on again by its repeat";
    ASSERT_EQ(host.Xdotool("keyup 1"), 0);
    EXPECT_TRUE(spots.Process().Running()) << spots.Errors();
  }
}

// Docks and software centres match the window to its desktop entry by the app_id.
TEST(SpotsOnWaylandNatively, NamesItsWindowSpots) {
  XSession host(640, 480, {.window_manager = false});
  ASSERT_TRUE(host.Ok());
  Compositor weston(host, false);
  std::vector<std::string> env = weston.Env();
  env.push_back("WAYLAND_DEBUG=client");  // its requests on stderr
  SpotsWindow spots(host, "app-id", env);
  bool named = false;
  for (int i = 0; i < 500 && !named; ++i) {
    named = spots.Errors().find("set_app_id(\"spots\")") != std::string::npos;
    if (!named) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(named) << "no xdg_toplevel.set_app_id(\"spots\")";
}

TEST(SpotsOnAWaylandWithoutARuntimeDir, SaysSoInOneLine) {
  XSession host(640, 480, {.window_manager = false});
  ASSERT_TRUE(host.Ok());
  SpotsWindow spots(host, "noruntime", {"DISPLAY", "WAYLAND_DISPLAY=wayland-7", "XDG_RUNTIME_DIR"});
  EXPECT_EQ(spots.Process().Wait(5000), 1);
  const auto lines = spots.ErrorLines();
  ASSERT_EQ(lines.size(), 1u) << spots.Errors();
  EXPECT_NE(lines[0].find("XDG_RUNTIME_DIR is not set, so the compositor's socket cannot be found"),
            std::string::npos)
      << lines[0];
}

// Input waits for a seat: without one the program runs, and says nothing.
TEST(SpotsOnAWaylandWithoutASeat, RunsAndSaysNothing) {
  XSession host(640, 480, {.window_manager = false});
  ASSERT_TRUE(host.Ok());
  Compositor weston(host, false, "headless-backend.so");
  std::vector<std::string> env = weston.Env();
  env.push_back("WAYLAND_DEBUG=client");  // its requests on stderr
  SpotsWindow spots(host, "noseat", env);
  bool committed = false;
  for (int i = 0; i < 500 && !committed; ++i) {
    // "wl_surface@3.attach(wl_buffer@9, …)", or with # in newer libwayland.
    committed = spots.Errors().find(".attach(wl_buffer") != std::string::npos;
    if (!committed) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(committed) << "no frame";
  EXPECT_TRUE(spots.Process().Running());
  EXPECT_EQ(spots.Errors().find("error"), std::string::npos) << spots.Errors();
}

}  // namespace
