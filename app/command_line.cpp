// SPDX-License-Identifier: MIT
#include "app/command_line.h"

namespace {

// Turns the arguments into a decision without printing or exiting: main writes Text and returns
// ExitCode. The usage text begins with a space because the program's name is joined directly
// before it.
constexpr const char* kUsage =
    " [--help | --version]\n"
    "Opens a black window over the whole screen to place discs of light on.\n"
    "\n"
    "  left click   place a spot where the button is released; spots keep 200 pixels\n"
    "               apart, and a click too close only sounds the bell\n"
    "  1, 2, 3      switch the red, green or blue channel of new spots off or on\n"
    "               (also the keypad with Num Lock on, or a click on the panel's cells);\n"
    "               at least one channel stays on\n"
    "  right click  black out the window and forget all spots\n"
    "  Alt+F4       close the window\n"
    "\n"
    "  --help       show this help and end\n"
    "  --version    show the version and end\n";

}  // namespace

TCommandLine ReadCommandLine(const std::string& program,
                             const std::vector<std::string>& arguments) {
  // The default result means Run; returning here also guarantees that front() below has an
  // element.
  if (arguments.empty()) return {};
  const std::string& first = arguments.front();
  if (arguments.size() == 1 && first == "--help")
    return {.Action = TCommandLine::Answer, .Text = "Usage: " + program + kUsage, .ExitCode = 0};
  // SPOTS_VERSION must be a string literal, as it is joined to its neighbours at compile time.
  if (arguments.size() == 1 && first == "--version")
    return {
        .Action = TCommandLine::Answer, .Text = program + " " SPOTS_VERSION "\n", .ExitCode = 0};
  // The first that is not understood; the known ones go alone.
  const std::string& wrong = first == "--help" || first == "--version" ? arguments[1] : first;
  // A lone known option has already returned, so arguments[1] exists when it is read: "--help x"
  // names x, and "--help --version" names --version.
  return {.Action = TCommandLine::Mistake,
          .Text = program + ": unknown argument '" + wrong + "' (see " + program + " --help)\n",
          .ExitCode = 2};
}
