// SPDX-License-Identifier: MIT
// The event storm driven by libFuzzer's bytes: every four bytes a number of the storm.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "storm/event_storm.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::size_t at = 0;
  EventStorm storm([&] {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | (at < size ? data[at++] : 0u);
    return v;
  });
  while (at < size) {
    const std::string broken = storm.Step();
    if (!broken.empty()) {
      std::fprintf(stderr, "after %ld events: %s\n", storm.Events(), broken.c_str());
      std::abort();
    }
  }
  return 0;
}
