// SPDX-License-Identifier: MIT
// The real program on a private X server, its stderr kept in a file, for the end-to-end
// tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "x_session.h"

class SpotsWindow {
 public:
  // Starts the program on x with these environment additions, as ChildProcess takes them
  // (DISPLAY is x's unless they name it).
  SpotsWindow(XSession& x, const std::string& name, std::vector<std::string> env = {},
              std::vector<std::string> args = {});
  // Starts it with no X display at all: on the compositor that env names.
  SpotsWindow(const std::string& name, std::vector<std::string> env);

  ChildProcess& Process() { return *process_; }
  // What the program has written to stderr so far.
  std::string Errors() const { return ReadFile(errors_.Path()); }
  // Its lines, without the line ends.
  std::vector<std::string> ErrorLines() const;
  // Waits until the panel shows on x's screen; false after timeout_ms.
  bool WaitForPanel(int timeout_ms = 10000);
  // Waits until the panel shows at the screen's column `left` within its first `rows` rows,
  // below whatever a compositor draws above the window, and gives the window's top (the
  // panel's first row less 2); -1 after timeout_ms.
  int WaitForPanelTop(int rows, int timeout_ms = 10000, int left = 0);

 private:
  // Starts it; DISPLAY is x's, where there is one, unless env names it.
  void Start(std::vector<std::string> env, std::vector<std::string> args);

  XSession* x_ = nullptr;
  TempFile errors_;  // after the process, which writes it until it is ended
  std::unique_ptr<ChildProcess> process_;
};
