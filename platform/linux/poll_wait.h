// SPDX-License-Identifier: MIT
// Waiting on descriptors, one way for every platform: a signal (one the program handles,
// as a child's end) does not end the wait early, nor read as a failure; the time left is
// waited for again.
#pragma once

#include <poll.h>

// poll() for at most `ms` milliseconds (-1: no end), again after a signal: the number of
// descriptors ready, 0 when the time ran out, -1 with errno on a failure.
int PollWait(pollfd* fds, nfds_t count, int ms);
