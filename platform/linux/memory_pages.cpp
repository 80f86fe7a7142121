// SPDX-License-Identifier: MIT
#include "platform/linux/memory_pages.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <vector>

void ForEachTouchedRun(const void* begin, std::size_t bytes,
                       const std::function<void(std::size_t, std::size_t)>& touched) {
  if (bytes == 0) return;
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<std::uintptr_t>(begin);
  const std::uintptr_t first = start / page, end = (start + bytes - 1) / page + 1;
  // Pages [from, to), clipped to the block.
  auto report = [&](std::uintptr_t from, std::uintptr_t to) {
    const std::uintptr_t a = std::max(from * page, start), b = std::min(to * page, start + bytes);
    touched(a - start, b - a);
  };
  const int pagemap = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
  if (pagemap < 0) return report(first, end);
  // One 64-bit entry a page: bit 63 in memory, bit 62 swapped out.
  std::vector<std::uint64_t> entries(4096);
  std::uintptr_t run = 0;
  bool in_run = false;
  for (std::uintptr_t p = first; p < end; p += entries.size()) {
    const std::size_t n = std::min<std::uintptr_t>(entries.size(), end - p);
    const auto want = static_cast<ssize_t>(n * sizeof(std::uint64_t));
    if (pread(pagemap, entries.data(), static_cast<std::size_t>(want),
              static_cast<off_t>(p * sizeof(std::uint64_t))) != want) {
      close(pagemap);
      return report(in_run ? run : p, end);  // unknown from here on
    }
    for (std::size_t i = 0; i < n; ++i) {
      const bool maybe = (entries[i] >> 62) != 0;
      if (maybe && !in_run) run = p + i;
      if (!maybe && in_run) report(run, p + i);
      in_run = maybe;
    }
  }
  close(pagemap);
  if (in_run) report(run, end);
}

bool MakeResident(void* begin, std::size_t bytes) {
#ifndef MADV_POPULATE_WRITE
  constexpr int MADV_POPULATE_WRITE = 23;  // Linux 5.14; older kernels refuse it
#endif
  if (bytes == 0) return true;
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<std::uintptr_t>(begin);
  const std::uintptr_t first = start / page * page;
  return madvise(reinterpret_cast<void*>(first), start + bytes - first, MADV_POPULATE_WRITE) == 0;
}

std::vector<int> ColumnsOnEveryPage(int width, int pixel_bytes) {
  std::vector<int> columns;
  if (width <= 0 || pixel_bytes <= 0) return columns;
  // The first and last pixels of a row, and columns at most a page apart between them: a page
  // that holds a pixel between two columns is too short to miss both.
  const int step = std::max(1, static_cast<int>(sysconf(_SC_PAGESIZE)) / pixel_bytes);
  for (int x = 0; x < width; x += step) columns.push_back(x);
  if (columns.back() != width - 1) columns.push_back(width - 1);
  return columns;
}

void BlackTouchedPixels(std::uint32_t* pixels, int width, int height, int pitch) {
  if (width <= 0 || height <= 0) return;
  constexpr std::size_t kPixel = sizeof(std::uint32_t);
  const std::size_t span = (static_cast<std::size_t>(height - 1) * static_cast<std::size_t>(pitch) +
                            static_cast<std::size_t>(width)) *
                           kPixel;
  ForEachTouchedRun(pixels, span, [&](std::size_t offset, std::size_t length) {
    const std::size_t from = offset / kPixel;
    const std::size_t to = (offset + length + kPixel - 1) / kPixel;
    const auto p = static_cast<std::size_t>(pitch);
    for (std::size_t y = from / p; y < static_cast<std::size_t>(height) && y * p < to; ++y) {
      const std::size_t a = std::max(from, y * p),
                        b = std::min(to, y * p + static_cast<std::size_t>(width));
      if (a < b) std::fill(pixels + a, pixels + b, 0xFF000000u);
    }
  });
}
