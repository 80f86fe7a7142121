// SPDX-License-Identifier: MIT
#include "spots_window.h"

#include <sstream>

SpotsWindow::SpotsWindow(XSession& x, const std::string& name, std::vector<std::string> env,
                         std::vector<std::string> args)
    : x_(x), errors_(name + ".stderr") {
  bool display = false, wayland = false, asan = false;
  for (const std::string& e : env) {
    display |= e == "DISPLAY" || e.starts_with("DISPLAY=");
    wayland |= e == "WAYLAND_DISPLAY" || e.starts_with("WAYLAND_DISPLAY=");
    asan |= e.starts_with("ASAN_OPTIONS=");
  }
  if (!display) env.push_back(x.EnvDisplay());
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
  return x_.WaitForPixel(0, 2, 0xFFFFFF, timeout_ms);
}
