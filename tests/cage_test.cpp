// SPDX-License-Identifier: MIT
// The real program as cage 0.1's one application, natively although cage names Xwayland's
// display to it too: cage's X11 backend in a private Xvfb gives it a seat driven by xdotool
// there, and the program is read off that screen. cage refuses to run as root: as root, the
// test runs it, and so the program, as nobody.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "x_session.h"

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF, kBlack = 0;

TEST(SpotsInCage, IsNativeAndExact) {
  XSession host(1024, 768, {.window_manager = false});
  ASSERT_TRUE(host.Ok());
  const ScratchFolder folder("cage");
  const std::string& runtime = folder.Path();
  std::vector<std::string> argv{"cage", "--", SPOTS_PROGRAM};
  if (geteuid() == 0) {
    // nobody may not reach the build's folder (under /root, say): it runs a copy of its own.
    const std::string copy = runtime + "/spots";
    ASSERT_EQ(std::system(("cp '" SPOTS_PROGRAM "' '" + copy + "'").c_str()), 0);
    argv.back() = copy;
    ASSERT_EQ(chown(runtime.c_str(), 65534, 65534), 0);
    argv.insert(argv.begin(),
                {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"});
  }
  {
    // The program's messages, which cage passes on, on its stderr.
    ChildProcess cage(argv,
                      {host.EnvDisplay(), "XDG_RUNTIME_DIR=" + runtime, "HOME=" + runtime,
                       "WLR_BACKENDS=x11", "WLR_RENDERER=pixman", "WLR_LIBINPUT_NO_DEVICES=1",
                       "WAYLAND_DISPLAY", "WAYLAND_DEBUG=client"},
                      runtime + "/cage.log");
    ASSERT_TRUE(host.WaitForPixel(0, 2, kWhite, 20000)) << ReadFile(runtime + "/cage.log");
    EXPECT_EQ(host.Pixel(29, 15), kWhite);
    EXPECT_NE(host.Pixel(30, 15), kWhite) << "the panel at its pixel size, 30 by 14";
    EXPECT_EQ(host.Pixel(0, 1), kBlack) << "no border";
    host.Xdotool("mousemove 0 0");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_EQ(host.Xdotool("mousemove 300 300"), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_EQ(host.Xdotool("click 1"), 0);
    // Left of and above the centre, where the compositor's pointer is not.
    ASSERT_TRUE(host.WaitForPixel(250, 300, 0x7F7F7F)) << "50 left of the centre";
    EXPECT_EQ(host.Pixel(201, 300), 0x030303u) << "the rim";
    EXPECT_EQ(host.Pixel(200, 300), kBlack) << "and no further";
    EXPECT_EQ(host.Pixel(300, 250), 0x7F7F7Fu) << "50 above the centre";
    const std::string log = ReadFile(runtime + "/cage.log");
    EXPECT_NE(log.find(".get_toplevel("), std::string::npos) << "a Wayland toplevel";
    EXPECT_TRUE(cage.Running()) << log;
  }
}

}  // namespace
