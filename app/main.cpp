// SPDX-License-Identifier: MIT
// Spots: starts the application with its main form and runs it until the window closes.
// The one place that picks the platform.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "app/Unit1.h"
#include "app/command_line.h"
#include "platform/linux/end_signals.h"
#include "platform/linux/process.h"
#include "platform/loop.h"
#include "platform/platform.h"
#include "ui/forms.h"
#include "ui/sysutils.h"

namespace {

// An answer that did not reach its reader (a full disk, a closed stdout) is a failure.
int Answer(const TCommandLine& command) {
  FILE* out = command.Action == TCommandLine::Answer ? stdout : stderr;
  if (std::fputs(command.Text.c_str(), out) >= 0 && std::fflush(out) == 0) return command.ExitCode;
  const int error = errno;
  std::fprintf(stderr, "%s: cannot write the answer: %s\n", ProgramName(), std::strerror(error));
  return 1;
}

// The environment's value, where it is set and not empty.
const char* Setting(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

// The window system the user chose (SDL_VIDEODRIVER, its first name of a comma-separated
// list), else X11 where there is an X display, else Wayland. A name that shows no window
// (dummy, offscreen, left over from a test set-up) would run with no window and no word.
std::unique_ptr<TPlatform> OpenPlatform() {
  const char* chosen = Setting("SDL_VIDEODRIVER");
  const char* x_display = Setting("DISPLAY");
  std::string_view driver = chosen != nullptr            ? chosen
                            : x_display != nullptr       ? "x11"
                            : Setting("WAYLAND_DISPLAY") ? "wayland"
                                                         : "";
  if (driver.empty()) throw Exception("cannot open a window: no display (DISPLAY is not set)");
  if (chosen != nullptr) {
    for (std::size_t from = 0;;) {
      const std::size_t comma = driver.find(',', from);
      const std::string_view name = driver.substr(from, comma - from);
      if (name != "x11" && name != "wayland")
        throw Exception("cannot open a window: SDL_VIDEODRIVER=" + std::string(driver) +
                        " names a driver that shows none (Spots runs on x11 or wayland)");
      if (comma == std::string_view::npos) break;
      from = comma + 1;
    }
  }
  if (driver.substr(0, driver.find(',')) == "wayland") return OpenSdlWaylandPlatform();
  if (x_display == nullptr)
    throw Exception("cannot open a window: no display (DISPLAY is not set)");
  return OpenX11Platform(x_display);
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
    windows = std::make_unique<TPlatformWindowSystem>(OpenPlatform());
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
