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

  ChildProcess& Process() { return *process_; }
  // What the program has written to stderr so far.
  std::string Errors() const { return ReadFile(errors_.Path()); }
  // Its lines, without the line ends.
  std::vector<std::string> ErrorLines() const;
  // Waits until the panel shows; false after timeout_ms.
  bool WaitForPanel(int timeout_ms = 10000);

 private:
  XSession& x_;
  TempFile errors_;  // after the process, which writes it until it is ended
  std::unique_ptr<ChildProcess> process_;
};
