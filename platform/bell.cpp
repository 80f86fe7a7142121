// SPDX-License-Identifier: MIT
#include "platform/bell.h"

#include <unistd.h>

#include <cstdio>
#include <initializer_list>

// Each bell reports whether it sounded, so a failed one falls through to the next; the theme's
// rule also remembers when to retry.
bool RingBell(const TBellWays& ways) {
  for (const auto* way : {&ways.SoundTheme, &ways.WindowSystem, &ways.Terminal})
    if (*way && (*way)()) return true;
  return false;
}

bool RingTerminalBell() {
  if (!isatty(STDERR_FILENO)) return false;
  std::fputc('\a', stderr);
  std::fflush(stderr);
  return true;
}

bool TThemeBellRule::Ring(std::uint64_t now_ms, const Sound& sound) {
  if (now_ms < retry_after_) return false;
  if (sound.Playing() || sound.Play()) return true;
  // Failing at 1000 makes calls before 6000 return false without touching the sound.
  retry_after_ = now_ms + RetryAfterMs;
  return false;
}
