// SPDX-License-Identifier: MIT
// Spots: starts the application with its main form and runs it until the window closes.
#include <cstdio>
#include <memory>

#include "app/Unit1.h"
#include "app/command_line.h"
#include "ui/end_signals.h"
#include "ui/forms.h"
#include "ui/sdl_backend.h"

int main(int argc, char** argv) {
  const TCommandLine command = ReadCommandLine({argv + 1, argv + argc});
  if (command.Action != TCommandLine::Run) {
    std::fputs(command.Text.c_str(), command.Action == TCommandLine::Answer ? stdout : stderr);
    return command.ExitCode;
  }
  EndOnSignals(0);
  // Outlives the errors shown below, so that they are shown in a box while it is open.
  std::unique_ptr<TWindowSystem> windows;
  try {
    windows = OpenSdlWindowSystem();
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
