// SPDX-License-Identifier: MIT
#include "spots_window.h"

#include <sstream>

SpotsWindow::SpotsWindow(XSession& x, const std::string& name, std::vector<std::string> env,
                         std::vector<std::string> args)
    : x_(&x), errors_(name + ".stderr") {
  Start(std::move(env), std::move(args));
}

SpotsWindow::SpotsWindow(const std::string& name, std::vector<std::string> env)
    : errors_(name + ".stderr") {
  Start(std::move(env), {});
}

void SpotsWindow::Start(std::vector<std::string> env, std::vector<std::string> args) {
  bool display = false, wayland = false, asan = false;
  for (const std::string& e : env) {
    display |= e == "DISPLAY" || e.starts_with("DISPLAY=");
    wayland |= e == "WAYLAND_DISPLAY" || e.starts_with("WAYLAND_DISPLAY=");
    asan |= e.starts_with("ASAN_OPTIONS=");
  }
  if (!display) env.push_back(x_ != nullptr ? x_->EnvDisplay() : "DISPLAY");
  // On x unless a compositor is named: not on the desktop the tests were started from.
  if (!wayland) env.push_back("WAYLAND_DISPLAY");
  // Under the sanitizers: the system's own libraries (X, ALSA) keep some memory to the end,
  // not ours to mend; and a window grown beyond memory asks for more than there is, which
  // the program answers, so that allocation may fail.
  env.push_back("LSAN_OPTIONS=suppressions=" SPOTS_LSAN_SUPPRESSIONS);
  if (!asan) env.push_back("ASAN_OPTIONS=allocator_may_return_null=1");
  args.insert(args.begin(), SPOTS_PROGRAM);
  process_ = std::make_unique<ChildProcess>(args, env, errors_.Path());
}

std::vector<std::string> SpotsWindow::ErrorLines() const {
  std::vector<std::string> lines;
  std::istringstream in(Errors());
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool SpotsWindow::WaitForPanel(int timeout_ms) {
  // The panel's top-left pixel turns white.
  return x_ != nullptr && x_->WaitForPixel(0, 2, 0xFFFFFF, timeout_ms);
}

int SpotsWindow::WaitForPanelTop(int rows, int timeout_ms, int left) {
  if (x_ == nullptr) return -1;
  // The panel by its whole shape, not by its first white pixel, which a compositor's own
  // panel or launcher may have too: 14 rows of white at x 0, 1 and 29, the separators
  // black at x 10 and 20 all along them, and no white just above or below.
  constexpr std::uint32_t kWhite = 0xFFFFFF, kBlack = 0;
  constexpr int kWidth = 31;
  const int height = rows + 17;
  int top = -1;
  WaitUntil(
      [&] {
        const auto shot = x_->Grab(left, 0, kWidth, height);
        if (static_cast<int>(shot.size()) != kWidth * height) return false;
        const auto at = [&](int x, int y) {
          return shot[static_cast<std::size_t>(y * kWidth + x)];
        };
        for (int first = 1; first <= rows + 1; ++first) {
          bool panel = at(0, first - 1) != kWhite && at(0, first + 14) != kWhite;
          for (int y = first; panel && y < first + 14; ++y)
            panel = at(0, y) == kWhite && at(1, y) == kWhite && at(29, y) == kWhite &&
                    at(10, y) == kBlack && at(20, y) == kBlack;
          if (panel) {
            top = first - 2;
            return true;
          }
        }
        return false;
      },
      timeout_ms);
  return top;
}
