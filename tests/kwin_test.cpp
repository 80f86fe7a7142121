// SPDX-License-Identifier: MIT
// The real program under kwin_wayland 5.27, natively, at a fractional scale: kwin nested in
// a private Xvfb, which gives it a seat driven by xdotool there, and read off that screen.
// kwin honours a client's own decorations.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "spots_window.h"

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF, kBlack = 0;

class KWin {
 public:
  // Its output is the host's screen in device pixels, and that divided by `scale` in points.
  KWin(XSession& host, const char* scale, int points_width, int points_height)
      : runtime_(folder_.Path()), socket_("spots-kwin-" + std::to_string(getpid())) {
    // A copy of its own: the installed one carries a file capability, which a container may
    // refuse to exec; kwin needs it only to raise its own limits.
    const std::string kwin = runtime_ + "/kwin_wayland";
    if (std::system(("cp \"$(command -v kwin_wayland)\" '" + kwin + "'").c_str()) != 0) return;
    kwin_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{
            kwin, "--x11-display", host.Name(), "--width", std::to_string(points_width), "--height",
            std::to_string(points_height), "--scale", scale, "--socket", socket_, "--no-lockscreen",
            "--no-global-shortcuts", "--no-kactivities"},
        // Its settings and caches in the test's own directory, and no session bus.
        std::vector<std::string>{
            "DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR=" + runtime_,
            "HOME=" + runtime_, "XDG_CONFIG_HOME=" + runtime_ + "/config",
            "XDG_CACHE_HOME=" + runtime_ + "/cache", "XDG_DATA_HOME=" + runtime_ + "/data"},
        runtime_ + "/kwin.log");
    struct stat st {};
    for (int i = 0;
         i < 2000 && stat((runtime_ + "/" + socket_).c_str(), &st) != 0 && kwin_->Running(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  KWin(const KWin&) = delete;
  KWin& operator=(const KWin&) = delete;

  bool Ok() { return kwin_ != nullptr && kwin_->Running(); }
  std::string Log() const { return ReadFile(runtime_ + "/kwin.log"); }
  // What a client of it is started with; X11's display is there too, as a desktop has it.
  std::vector<std::string> Env() const {
    return {"WAYLAND_DISPLAY=" + socket_, "XDG_RUNTIME_DIR=" + runtime_};
  }

 private:
  ScratchFolder folder_{"kwin"};  // goes once kwin has
  std::string runtime_, socket_;
  std::unique_ptr<ChildProcess> kwin_;
};

// At 1.5, a spot is 100 device pixels, exact, and the panel 30 by 14 of them at the top left
// with no decoration around it.
TEST(SpotsOnKWin, DrawsInDevicePixelsAtAFractionalScale) {
  XSession host(1920, 1080, {.window_manager = false});
  ASSERT_TRUE(host.Ok());
  KWin kwin(host, "1.5", 1280, 720);
  ASSERT_TRUE(kwin.Ok()) << kwin.Log();
  host.Xdotool("mousemove 0 0");
  std::vector<std::string> env = kwin.Env();
  env.push_back("WAYLAND_DEBUG=client");  // its messages on stderr
  SpotsWindow spots(host, "kwin", env);
  ASSERT_TRUE(host.WaitForPixel(0, 2, kWhite, 20000)) << "no panel; " << spots.Errors();
  EXPECT_TRUE(host.WaitForPixel(29, 15, kWhite));
  EXPECT_NE(host.Pixel(30, 15), kWhite) << "the panel at its pixel size, 30 by 14";
  EXPECT_EQ(host.Pixel(29, 16), kBlack);
  EXPECT_EQ(host.Pixel(0, 1), kBlack) << "no title bar or border";
  // kwin sends the pointer in whole points: a click lands on a device pixel that a whole
  // point starts, as 1500, 510 (1000, 340 points) is. Beyond 1280, where a window of 1280 by
  // 720 points ends unless it is scaled.
  ASSERT_EQ(host.Xdotool("mousemove 1500 510"), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_EQ(host.Xdotool("click 1"), 0);
  // Left of and above the centre, where kwin's pointer, drawn from its tip down and right,
  // is not.
  ASSERT_TRUE(host.WaitForPixel(1450, 510, 0x7F7F7F)) << "50 left of the centre";
  EXPECT_EQ(host.Pixel(1401, 510), 0x030303u) << "the rim";
  EXPECT_EQ(host.Pixel(1400, 510), kBlack) << "and no further";
  EXPECT_EQ(host.Pixel(1500, 460), 0x7F7F7Fu) << "50 above the centre";
  EXPECT_EQ(host.Pixel(1500, 411), 0x030303u) << "the rim at the top";
  EXPECT_EQ(host.Pixel(1500, 410), kBlack);
  EXPECT_NE(spots.Errors().find(".get_toplevel("), std::string::npos) << "a Wayland toplevel";
  EXPECT_TRUE(spots.Process().Running()) << spots.Errors();
}

}  // namespace
