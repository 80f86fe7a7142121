// SPDX-License-Identifier: MIT
#include "platform/linux/poll_wait.h"

#include <cerrno>
#include <cstdint>

#include "platform/steady_clock.h"

int PollWait(pollfd* fds, nfds_t count, int ms) {
  // The deadline is fixed once, so that repeated signals cannot stretch the wait; 0 stands for no
  // end.
  const std::uint64_t until = ms < 0 ? 0 : SteadyMs() + static_cast<std::uint64_t>(ms);
  for (;;) {
    const int ready = poll(fds, count, ms);
    if (ready >= 0 || errno != EINTR) return ready;
    if (until != 0) {
      const std::uint64_t now = SteadyMs();
      if (now >= until) return 0;
      // Of 100 ms, a signal after 30 leaves 70 for the next poll.
      ms = static_cast<int>(until - now);
    }
  }
}
