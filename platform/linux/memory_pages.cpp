// SPDX-License-Identifier: MIT
#include "platform/linux/memory_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <vector>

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
