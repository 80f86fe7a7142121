// SPDX-License-Identifier: MIT
// Which parts of a block of memory may hold anything but zeros, as the kernel tells it: pages
// that the process never touched read as zeros and cost no memory until they are written.
#pragma once

#include <cstddef>
#include <functional>

// Calls `touched(offset, length)`, in order, for each run of bytes of [begin, begin + bytes)
// that lies on pages in memory or swapped out; for all of it where the kernel does not tell.
void ForEachTouchedRun(const void* begin, std::size_t bytes,
                       const std::function<void(std::size_t offset, std::size_t length)>& touched);
