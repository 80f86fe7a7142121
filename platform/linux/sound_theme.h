// SPDX-License-Identifier: MIT
// The desktop's sound theme, through libcanberra, as desktop programs play its sounds on any
// session (PulseAudio, PipeWire, ALSA).
#pragma once

#include "platform/bell.h"

struct ca_context;

class TSoundTheme {
 public:
  TSoundTheme() = default;
  ~TSoundTheme();
  TSoundTheme(const TSoundTheme&) = delete;
  TSoundTheme& operator=(const TSoundTheme&) = delete;

  // Whether the one sound this program plays is still playing.
  bool Playing();
  // Starts the theme's sound for the event (such as "bell-window-system"); false where
  // there is no sound to play it on.
  bool Play(const char* event);

 private:
  // Made at the first use; false when it cannot be.
  bool Open();

  ca_context* context_ = nullptr;
};

// The sound theme's bell as every platform rings it: its "bell-window-system" sound, under
// the theme's rule (a sound still playing stands for the next bells; a failure is not tried
// again for a while).
class TThemeBell {
 public:
  // True when it sounded, or still sounds.
  bool Ring();

 private:
  TSoundTheme sounds_;
  TThemeBellRule rule_;
};
