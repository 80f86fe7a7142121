// SPDX-License-Identifier: MIT
// The steady clock in milliseconds, which the platforms count their waits and times by.
#pragma once

#include <chrono>
#include <cstdint>

inline std::uint64_t SteadyMs() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}
