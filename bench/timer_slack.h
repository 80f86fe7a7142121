// SPDX-License-Identifier: MIT
// The benchmark runs with a timer slack of 1 ns, so that its looks at a screen or a log are
// not rounded to the kernel's default step; what it starts runs with the machine's own.
#pragma once

#include <sys/prctl.h>

// The timer slack the benchmarks were started with (main.cpp).
unsigned long& InheritedTimerSlack();

// What `start` starts (a server, a program measured) runs with the machine's timer slack, not
// the benchmark's own.
template <class Start>
auto WithInheritedTimerSlack(Start start) {
  prctl(PR_SET_TIMERSLACK, InheritedTimerSlack());
  auto started = start();
  prctl(PR_SET_TIMERSLACK, 1UL);
  return started;
}
