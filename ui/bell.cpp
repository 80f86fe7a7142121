// SPDX-License-Identifier: MIT
#include "ui/bell.h"

// Walks pointers to the callbacks, copying none, and stops at the first success.
bool RingBell(const TBellWays& ways) {
  for (const auto* way : {&ways.SoundTheme, &ways.WindowSystem, &ways.Terminal})
    if (*way && (*way)()) return true;
  return false;
}
