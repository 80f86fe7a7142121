// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "app/command_line.h"

namespace {

// Checks what ReadCommandLine makes of the program's name and arguments: whether to run, answer or
// refuse, with which text and exit code. One test walks a table of argument lists; the other calls
// it under a second name and looks for that name in the text.
TEST(ReadCommandLine, RunsWithoutArgumentsAnswersTwoAndNamesTheRest) {
  struct Case {
    const char* why;
    std::vector<std::string> arguments;
    decltype(TCommandLine::Run) action;
    const char* said;  // a part of what it says
    int exit_code;
  } cases[] = {
      {"no arguments: the program runs", {}, TCommandLine::Run, "", 0},
      {"--help: the usage", {"--help"}, TCommandLine::Answer, "Alt+F4", 0},
      {"--version", {"--version"}, TCommandLine::Answer, "spots " SPOTS_VERSION "\n", 0},
      {"an unknown option", {"--fullscreen"}, TCommandLine::Mistake, "'--fullscreen'", 2},
      {"a stray word", {"file.txt"}, TCommandLine::Mistake, "'file.txt' (see spots --help)", 2},
      {"-h is not --help", {"-h"}, TCommandLine::Mistake, "'-h'", 2},
      {"--help goes alone", {"--help", "x"}, TCommandLine::Mistake, "'x'", 2},
      {"an empty argument", {""}, TCommandLine::Mistake, "''", 2},
  };
  for (const Case& c : cases) {
    const TCommandLine got = ReadCommandLine("spots", c.arguments);
    EXPECT_EQ(got.Action, c.action) << c.why;
    EXPECT_NE(got.Text.find(c.said), std::string::npos) << c.why << ": " << got.Text;
    EXPECT_EQ(got.ExitCode, c.exit_code) << c.why;
    if (c.action == TCommandLine::Mistake) {
      // The first line feed must also be the last character, so a refusal is one line and ends
      // with its line feed.
      EXPECT_EQ(got.Text.find('\n'), got.Text.size() - 1) << c.why << ": one line";
    }
  }
}

TEST(ReadCommandLine, NamesTheProgramAsItIsCalled) {
  EXPECT_EQ(ReadCommandLine("dots", {"-x"}).Text,
            "dots: unknown argument '-x' (see dots --help)\n");
  // rfind from position 0 can match at the very start alone, so 0 means the usage begins with
  // these words.
  EXPECT_EQ(ReadCommandLine("dots", {"--help"}).Text.rfind("Usage: dots [", 0), 0u);
}

}  // namespace
