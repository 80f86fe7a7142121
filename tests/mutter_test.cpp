// SPDX-License-Identifier: MIT
// The real program under mutter 43 as a Wayland compositor, natively: mutter nested in a
// private Xvfb, which gives it a seat driven by xdotool there, with a session bus of the
// test's own, and read off that screen. mutter offers no decoration protocol: a Wayland
// client there draws its own, and Spots none.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "spots_window.h"

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF, kBlack = 0;

// At 100 %, and at 200 % in mutter's default layout, in physical pixels, where its
// xdg-output gives the mode as the logical size and wl_output the scale: the window is
// drawn in device pixels at both, a spot of radius 100 of them.
class SpotsOnMutterWayland : public ::testing::TestWithParam<int> {};

TEST_P(SpotsOnMutterWayland, IsNativeBorderlessAndExact) {
  const int scale = GetParam();
  XSession host(scale == 1 ? 1024 : 1920, scale == 1 ? 768 : 1080, {.window_manager = false});
  ASSERT_TRUE(host.Ok());
  const ScratchFolder folder("mutter-wayland");
  const std::string& runtime = folder.Path();
  const std::string socket = "spots-mutter-" + std::to_string(getpid());
  {
    ChildProcess bus(
        {"dbus-daemon", "--session", "--nofork", "--address=unix:path=" + runtime + "/bus"},
        {"DBUS_SESSION_BUS_ADDRESS"});
    std::vector<std::string> env{host.EnvDisplay(),
                                 "WAYLAND_DISPLAY",
                                 "XDG_RUNTIME_DIR=" + runtime,
                                 "HOME=" + runtime,
                                 "XDG_CONFIG_HOME=" + runtime + "/config",
                                 "XDG_CACHE_HOME=" + runtime + "/cache",
                                 "DBUS_SESSION_BUS_ADDRESS=unix:path=" + runtime + "/bus"};
    struct stat st {};
    for (int i = 0; i < 500 && stat((runtime + "/bus").c_str(), &st) != 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (scale != 1) {
      env.push_back("MUTTER_DEBUG_DUMMY_MODE_SPECS=1920x1080");
      env.push_back("MUTTER_DEBUG_DUMMY_MONITOR_SCALES=" + std::to_string(scale));
    }
    ChildProcess mutter(
        {"mutter", "--nested", "--wayland", "--no-x11", "--wayland-display=" + socket}, env,
        runtime + "/mutter.log");
    for (int i = 0;
         i < 2000 && stat((runtime + "/" + socket).c_str(), &st) != 0 && mutter.Running(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::string log = ReadFile(runtime + "/mutter.log");
    // mutter 47 and later have no nested mode; their Wayland sessions are tried by hand.
    if (!mutter.Running() && log.find("Unknown option --nested") != std::string::npos)
      GTEST_SKIP() << "this mutter has no nested mode: " << log;
    ASSERT_TRUE(mutter.Running()) << log;
    // The pointer where mutter's arrow hides none of the panel.
    host.Xdotool("mousemove 500 500");
    SpotsWindow spots(
        host, "mutter-wayland",
        {"WAYLAND_DISPLAY=" + socket, "XDG_RUNTIME_DIR=" + runtime, "WAYLAND_DEBUG=client"});
    ASSERT_TRUE(host.WaitForPixel(0, 2, kWhite, 20000)) << "no panel; " << spots.Errors();
    EXPECT_TRUE(host.WaitForPixel(29, 15, kWhite));
    EXPECT_NE(host.Pixel(30, 15), kWhite) << "the panel at its pixel size, 30 by 14";
    EXPECT_EQ(host.Pixel(0, 1), kBlack) << "no title bar or border";
    // Its nested seat takes up the host's pointer where it next moves relatively.
    ASSERT_EQ(host.Xdotool("mousemove 300 300 mousemove_relative -- 1 0"), 0);
    ASSERT_EQ(host.Xdotool("mousemove_relative -- -1 0"), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_EQ(host.Xdotool("click 1"), 0);
    // Left of and above the centre, where the compositor's pointer is not.
    ASSERT_TRUE(host.WaitForPixel(250, 300, 0x7F7F7F)) << "50 left of the centre";
    EXPECT_EQ(host.Pixel(201, 300), 0x030303u) << "the rim";
    EXPECT_EQ(host.Pixel(200, 300), kBlack) << "and no further";
    EXPECT_EQ(host.Pixel(300, 250), 0x7F7F7Fu) << "50 above the centre";
    EXPECT_NE(spots.Errors().find(".get_toplevel("), std::string::npos) << "a Wayland toplevel";
    if (scale != 1) {
      EXPECT_NE(spots.Errors().find(".set_buffer_scale(" + std::to_string(scale) + ")"),
                std::string::npos)
          << "drawn at the output's scale";
    }
    EXPECT_TRUE(spots.Process().Running()) << spots.Errors();
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, SpotsOnMutterWayland, ::testing::Values(1, 2),
                         [](const auto& info) { return "Scale" + std::to_string(info.param); });

}  // namespace
