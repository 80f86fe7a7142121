// SPDX-License-Identifier: MIT
#include "platform/linux/end_signals.h"

#include <signal.h>
#include <unistd.h>

namespace {

volatile sig_atomic_t exit_code = 0;
bool installed = false;

// Only async-signal-safe calls: the program may be anywhere, inside Xlib or a box's loop.
void End(int) {
  _exit(exit_code);
}

}  // namespace

void EndOnSignals(int code) {
  exit_code = code;
  if (installed) return;
  struct sigaction action {};
  action.sa_handler = End;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  installed = true;
}
