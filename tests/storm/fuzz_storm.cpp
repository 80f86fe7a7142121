// SPDX-License-Identifier: MIT
// The event storms driven by libFuzzer's bytes, every four bytes a number of the storm: the
// first byte chooses the form's events, or X events through the translation and the loop.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "storm/event_storm.h"
#include "storm/x11_storm.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::size_t at = 1;
  const std::function<std::uint32_t()> next = [&] {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | (at < size ? data[at++] : 0u);
    return v;
  };
  if (size > 0 && data[0] % 2 == 1) {
    const std::string broken = RunX11Storm(
        next, [&] { return at < size; }, 1L << 30);
    if (!broken.empty()) {
      std::fprintf(stderr, "X events: %s\n", broken.c_str());
      std::abort();
    }
    return 0;
  }
  EventStorm storm(next);
  while (at < size) {
    const std::string broken = storm.Step();
    if (!broken.empty()) {
      std::fprintf(stderr, "after %ld events: %s\n", storm.Events(), broken.c_str());
      std::abort();
    }
  }
  return 0;
}
