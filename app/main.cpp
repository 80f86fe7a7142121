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

// The window system the user chose (SPOTS_WINDOW_SYSTEM), else the desktop's own: Wayland
// where a compositor is named, even where Xwayland's DISPLAY is set too, and X11 where only
// a DISPLAY is. A compositor that cannot be reached leaves X11, where there is one, unless
// Wayland was chosen.
std::unique_ptr<TPlatform> OpenPlatform() {
  const char* chosen = Setting("SPOTS_WINDOW_SYSTEM");
  const char* x_display = Setting("DISPLAY");
  if (chosen != nullptr && std::string_view(chosen) != "x11" &&
      std::string_view(chosen) != "wayland") {
    std::fprintf(stderr, "%s: SPOTS_WINDOW_SYSTEM=%s is no window system (x11 or wayland)\n",
                 ProgramName(), chosen);
    std::exit(2);
  }
  const bool wayland_chosen = chosen != nullptr && std::string_view(chosen) == "wayland";
  // A compositor that starts the program itself gives it a socket: WAYLAND_SOCKET.
  const bool wayland_named =
      Setting("WAYLAND_SOCKET") != nullptr || Setting("WAYLAND_DISPLAY") != nullptr;
  if (wayland_chosen || (chosen == nullptr && wayland_named)) {
    try {
      return OpenWaylandPlatform();
    } catch (const Exception&) {
      if (wayland_chosen || x_display == nullptr) throw;
    }
  }
  if (x_display == nullptr)
    throw Exception(
        "cannot open a window: no display (neither WAYLAND_DISPLAY nor DISPLAY is set)");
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
