// SPDX-License-Identifier: MIT
// The program's command line: without arguments it runs; --help and --version answer and
// end; anything else is a mistake that it names.
#pragma once

#include <string>
#include <vector>

struct TCommandLine {
  enum { Run, Answer, Mistake } Action = Run;
  std::string Text;  // the answer for stdout, or the mistake's line for stderr
  int ExitCode = 0;
};

// `program` is the program's name, as its messages call it.
TCommandLine ReadCommandLine(const std::string& program, const std::vector<std::string>& arguments);
