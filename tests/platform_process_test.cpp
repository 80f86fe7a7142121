// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/linux/process.h"
#include "platform/x11/x11_monitors.h"

namespace {

// Checks the program's name, the exit with an error message, and the choice of a monitor for a
// point. The first two expect the test binary to be called platform_tests. The exit is tried in a
// forked child, since it ends the process, and its standard error is read back through a pipe.
TEST(ProgramName, IsTheExecutablesFileNameAlone) {
  EXPECT_STREQ(ProgramName(), "platform_tests");
  EXPECT_EQ(ProgramName(), ProgramName()) << "found once";
}

TEST(EndWithError, SaysOneLineNamingTheProgramAndEndsWithOne) {
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(pipe_fds[1], STDERR_FILENO);
    EndWithError("the window was destroyed by another program");
  }
  // The parent's own write end must be closed first, or read would never see the end of the pipe
  // and the loop below would hang.
  close(pipe_fds[1]);
  std::string said;
  char buffer[256];
  for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;)
    said.append(buffer, static_cast<std::size_t>(n));
  close(pipe_fds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(said, "platform_tests: the window was destroyed by another program\n");
}

TEST(MonitorUnder, IsTheMonitorHoldingThePointElseTheFirst) {
  // Right and bottom edges are exclusive: x 1919 is on the first monitor, 1920 on the second.
  const TRect left{0, 0, 1920, 1080}, right{1920, 0, 3840, 1200};
  const TRect both[] = {left, right};
  const struct {
    const char* why;
    TPoint p;
    TRect monitor;
  } cases[] = {
      {"on the first", {100, 100}, left},
      {"on the second", {1920, 5}, right},
      {"the first's right edge is the second's", {1919, 5}, left},
      {"below the first, beside the second", {100, 1100}, left},
      {"off every monitor", {-5, -5}, left},
      {"the second's bottom row", {3839, 1199}, right},
  };
  for (const auto& c : cases) EXPECT_EQ(MonitorUnder(both, c.p), c.monitor) << c.why;
  EXPECT_TRUE(MonitorUnder({}, {0, 0}).IsEmpty()) << "no monitors known";
}

}  // namespace
