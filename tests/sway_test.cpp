// SPDX-License-Identifier: MIT
// The real program under sway 1.7 (wlroots), natively: sway's X11 backend in a private Xvfb
// gives it a seat driven by xdotool there, software rendering, and the README's `border
// none` for Spots; its pictures are taken with grim, its scale changed with swaymsg, and a
// virtual keyboard types with wtype. sway refuses to run as root: as root, the test runs it
// as nobody.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <thread>

#include "spots_window.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

// A picture of the output, as grim takes it: 0x00RRGGBB, row after row.
struct Shot {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0xFFFFFFFF;
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
};

class Sway {
 public:
  // `more`: further lines of its configuration.
  explicit Sway(const std::string& scale, const std::string& more = "") : runtime_(folder_.Path()) {
    {
      std::ofstream config(runtime_ + "/config");
      config << "output * resolution " << kWidth << "x" << kHeight << " scale " << scale << "\n"
             << "for_window [app_id=\"spots\"] border none\n"
             << "xwayland disable\n"
             << more;
    }
    std::vector<std::string> argv{"sway", "-c", runtime_ + "/config"};
    if (geteuid() == 0) {
      // Its own runtime directory, as a user's is.
      if (chown(runtime_.c_str(), 65534, 65534) != 0) return;
      argv.insert(argv.begin(),
                  {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"});
    }
    sway_ = std::make_unique<ChildProcess>(
        argv,
        std::vector<std::string>{host_.EnvDisplay(), "XDG_RUNTIME_DIR=" + runtime_,
                                 "HOME=" + runtime_, "WLR_BACKENDS=x11", "WLR_RENDERER=pixman",
                                 "WLR_LIBINPUT_NO_DEVICES=1", "WAYLAND_DISPLAY", "SWAYSOCK"},
        runtime_ + "/sway.log");
    for (int i = 0; i < 1000 && (socket_.empty() || ipc_.empty()) && sway_->Running(); ++i) {
      FindSockets();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The host's pointer and sway's agree from here.
    host_.Xdotool("mousemove 0 0");
  }
  Sway(const Sway&) = delete;
  Sway& operator=(const Sway&) = delete;

  bool Ok() { return host_.Ok() && sway_ != nullptr && sway_->Running() && !ipc_.empty(); }
  std::string Log() const { return ReadFile(runtime_ + "/sway.log"); }
  XSession& Host() { return host_; }
  // What a client of it is started with; X11's display is there too, as a desktop has it.
  std::vector<std::string> Env() const {
    return {"WAYLAND_DISPLAY=" + socket_, "XDG_RUNTIME_DIR=" + runtime_};
  }

  Shot Take() {
    Shot shot;
    const std::string path = runtime_ + "/shot.ppm";
    if (Run("grim -t ppm '" + path + "'") != 0) return shot;
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int most = 0;
    in >> magic >> shot.width >> shot.height >> most;
    in.get();
    if (magic != "P6" || most != 255 || shot.width <= 0 || shot.height <= 0) return {};
    std::vector<unsigned char> bytes(static_cast<std::size_t>(shot.width) *
                                     static_cast<std::size_t>(shot.height) * 3);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!in) return {};
    shot.pixels.resize(bytes.size() / 3);
    for (std::size_t i = 0; i < shot.pixels.size(); ++i)
      shot.pixels[i] = std::uint32_t{bytes[3 * i]} << 16 | std::uint32_t{bytes[3 * i + 1]} << 8 |
                       bytes[3 * i + 2];
    return shot;
  }
  // Takes pictures until one passes; false after 5 s. The last is kept in `last`.
  bool WaitFor(const std::function<bool(const Shot&)>& passes) {
    for (int i = 0; i < 100; ++i) {
      last = Take();
      if (passes(last)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  int Swaymsg(const std::string& command) { return Run("swaymsg -q -s '" + ipc_ + "' " + command); }
  // wtype's arguments ("1", "-k Escape").
  int Wtype(const std::string& args) { return Run("wtype " + args); }
  // What swaymsg -t get_tree says of the windows.
  std::string Tree() {
    std::string out;
    if (FILE* p = popen(("swaymsg -r -t get_tree -s '" + ipc_ + "' 2>/dev/null").c_str(), "r")) {
      char buffer[4096];
      while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, p)) out.append(buffer, n);
      pclose(p);
    }
    return out;
  }

  Shot last;

 private:
  int Run(const std::string& command) {
    const std::string env =
        "env -u DISPLAY XDG_RUNTIME_DIR='" + runtime_ + "' WAYLAND_DISPLAY='" + socket_ + "' ";
    return std::system((env + command + " >/dev/null 2>&1").c_str());
  }
  void FindSockets() {
    DIR* dir = opendir(runtime_.c_str());
    if (dir == nullptr) return;
    while (dirent* e = readdir(dir)) {
      const std::string name = e->d_name;
      if (name.starts_with("wayland-") && !name.ends_with(".lock")) socket_ = name;
      if (name.starts_with("sway-ipc.")) ipc_ = runtime_ + "/" + name;
    }
    closedir(dir);
  }

  XSession host_{kWidth, kHeight, {.window_manager = false}};
  ScratchFolder folder_{"sway"};  // goes once sway has
  std::string runtime_, socket_, ipc_;
  std::unique_ptr<ChildProcess> sway_;
};

// The panel of 30 by 14 device pixels at the window's top left, 2 down, and nothing around
// it: no border, no title bar, no scaling.
bool PanelExact(const Shot& s) {
  return s.At(0, 2) == 0xFFFFFF && s.At(29, 15) == 0xFFFFFF && s.At(30, 15) != 0xFFFFFF &&
         s.At(29, 16) == 0 && s.At(0, 1) == 0;
}

// A white spot of radius 100 device pixels centred at (x, y), exact out to its rim.
bool SpotExact(const Shot& s, int x, int y) {
  for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
    if (s.At(x + 50 * dx, y + 50 * dy) != 0x7F7F7F || s.At(x + 99 * dx, y + 99 * dy) != 0x030303 ||
        s.At(x + 100 * dx, y + 100 * dy) != 0)
      return false;
  return s.At(x, y) == 0xFFFFFF;
}

void Click(Sway& sway, int x, int y) {
  sway.Host().Xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  sway.Host().Xdotool("click 1");
}

class SpotsOnSway : public ::testing::TestWithParam<const char*> {};

TEST_P(SpotsOnSway, DrawsExactlyBorderlessAndTakesAVirtualKeyboard) {
  Sway sway(GetParam());
  ASSERT_TRUE(sway.Ok()) << sway.Log();
  SpotsWindow spots(sway.Host(), std::string("sway-") + GetParam(), sway.Env());
  ASSERT_TRUE(sway.WaitFor(PanelExact)) << "no panel at its pixel size; " << spots.Errors();
  Click(sway, 600, 500);
  EXPECT_TRUE(sway.WaitFor([](const Shot& s) { return SpotExact(s, 600, 500); }))
      << "centre " << std::hex << sway.last.At(600, 500) << ", 50 right " << sway.last.At(650, 500)
      << ", 50 above " << sway.last.At(600, 450);
  // A virtual keyboard of its own keymap, as on-screen keyboards and remote desktops type.
  ASSERT_EQ(sway.Wtype("1"), 0);
  EXPECT_TRUE(sway.WaitFor([](const Shot& s) { return s.At(5, 6) == 0xFF0000; }))
      << "red switched off";
  EXPECT_TRUE(spots.Process().Running()) << spots.Errors();
}

INSTANTIATE_TEST_SUITE_P(Scales, SpotsOnSway, ::testing::Values("1", "2", "1.5", "1.25"),
                         [](const auto& info) {
                           std::string name = std::string("Scale") + info.param;
                           std::replace(name.begin(), name.end(), '.', '_');
                           return name;
                         });

// A new scale is a new size in device pixels, or the same: the spots stay at their own
// pixels, and new ones are of radius 100 of them.
TEST(SpotsOnSwayScaleChange, KeepsSpotsAtTheirDevicePixels) {
  Sway sway("1");
  ASSERT_TRUE(sway.Ok()) << sway.Log();
  SpotsWindow spots(sway.Host(), "sway-rescaled", sway.Env());
  ASSERT_TRUE(sway.WaitFor(PanelExact)) << spots.Errors();
  Click(sway, 400, 400);
  ASSERT_TRUE(sway.WaitFor([](const Shot& s) { return SpotExact(s, 400, 400); }));
  ASSERT_EQ(sway.Swaymsg("output '*' scale 2"), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Click(sway, 900, 400);
  EXPECT_TRUE(sway.WaitFor([](const Shot& s) {
    return PanelExact(s) && SpotExact(s, 400, 400) && SpotExact(s, 900, 400);
  })) << "at scale 2";
  ASSERT_EQ(sway.Swaymsg("output '*' scale 1.5"), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Click(sway, 1400, 400);
  EXPECT_TRUE(sway.WaitFor([](const Shot& s) {
    return PanelExact(s) && SpotExact(s, 400, 400) && SpotExact(s, 900, 400) &&
           SpotExact(s, 1400, 400);
  })) << "at scale 1.5";
  EXPECT_TRUE(spots.Process().Running()) << spots.Errors();
}

// The error box (the window grown beyond any memory) is a second toplevel of the program's
// name, which the compositor places; Escape closes it, and the program goes on.
TEST(SpotsOnSwayErrorBox, ShowsItsMessageAndClosesByEscape) {
  Sway sway("1", "floating_maximum_size -1 x -1\n");
  ASSERT_TRUE(sway.Ok()) << sway.Log();
  SpotsWindow spots(sway.Host(), "sway-box", sway.Env());
  ASSERT_TRUE(sway.WaitFor(PanelExact)) << spots.Errors();
  ASSERT_EQ(sway.Swaymsg("'[app_id=spots] floating enable, resize set 20000 px 20000 px'"), 0);
  // The box's place: its "rect", then "name": "spots".
  int left = -1, top = -1, width = 0, height = 0;
  for (int i = 0; i < 300 && width == 0; ++i) {
    const std::string tree = sway.Tree();
    const std::size_t box = tree.find("\"name\": \"spots\"");
    const std::size_t rect = box == std::string::npos ? box : tree.rfind("\"rect\"", box);
    if (box != std::string::npos && rect != std::string::npos)
      std::sscanf(tree.c_str() + rect,
                  "\"rect\": { \"x\": %d, \"y\": %d, \"width\": %d, \"height\": %d", &left, &top,
                  &width, &height);
    if (width == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_GT(width, 100) << "no box; " << spots.Errors();
  EXPECT_TRUE(sway.WaitFor([&](const Shot& s) {
    long ink = 0;  // the box's own black: its message and its button's edge
    for (int y = top; y < top + height; ++y)
      for (int x = left; x < left + width; ++x) ink += s.At(x, y) == 0;
    return ink > 200;
  })) << "its message and button are drawn";
  ASSERT_EQ(sway.Wtype("-k Escape"), 0);
  bool gone = false;
  for (int i = 0; i < 300 && !gone; ++i) {
    gone = sway.Tree().find("\"name\": \"spots\"") == std::string::npos;
    if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(gone) << "Escape closes it";
  ASSERT_EQ(sway.Swaymsg("'[app_id=spots] floating disable'"), 0);
  EXPECT_TRUE(sway.WaitFor(PanelExact)) << "drawn again at a size it can have";
  EXPECT_TRUE(spots.Process().Running()) << spots.Errors();
}

}  // namespace
