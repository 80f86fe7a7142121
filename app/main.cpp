// SPDX-License-Identifier: MIT
// Spots: starts the application with its main form and runs it until the window closes.
// The one place that picks the platform.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "app/Unit1.h"
#include "app/command_line.h"
#include "platform/linux/end_signals.h"
#include "platform/linux/process.h"
#include "platform/platform.h"
#include "ui/forms.h"

namespace {

// An answer that did not reach its reader (a full disk, a closed stdout) is a failure.
int Answer(const TCommandLine& command) {
  FILE* out = command.Action == TCommandLine::Answer ? stdout : stderr;
  if (std::fputs(command.Text.c_str(), out) >= 0 && std::fflush(out) == 0) return command.ExitCode;
  const int error = errno;
  std::fprintf(stderr, "%s: cannot write the answer: %s\n", ProgramName(), std::strerror(error));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const TCommandLine command = ReadCommandLine(ProgramName(), {argv + 1, argv + argc});
  if (command.Action != TCommandLine::Run) return Answer(command);
  // A closed stderr would be the number of the next connection, and a line for stderr would
  // go into it.
  if (!OpenClosedStandardDescriptors()) EndWithError("cannot open /dev/null");
  EndOnSignals(0);
  EndChildrenWithTheProgram();
  Application->Title = ProgramName();
  // Outlives the errors shown below, so that they are shown in a box while it is open.
  std::unique_ptr<TWindowSystem> windows;
  try {
    windows = OpenSdlPlatform();
    Application->SetWindowSystem(windows.get());
    Application->Initialize();
    Application->CreateForm(Form1);
    Application->Run();
  } catch (...) {
    // Shown, and reported as the failure it is, also when a signal ends the box.
    EndOnSignals(1);
    Application->ShowCurrentException();
    Application->SetWindowSystem(nullptr);
    return 1;
  }
  Application->SetWindowSystem(nullptr);
  return 0;
}
