// SPDX-License-Identifier: MIT
// The pages of a block of memory. Pages that the process never touched read as zeros and
// cost no memory until they are written; the first touch of each costs a page fault.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// Calls `touched(offset, length)`, in order, for each run of bytes of [begin, begin + bytes)
// that lies on pages in memory or swapped out; for all of it where the kernel does not tell.
void ForEachTouchedRun(const void* begin, std::size_t bytes,
                       const std::function<void(std::size_t offset, std::size_t length)>& touched);

// Gives [begin, begin + bytes) memory on every page, writable, without changing what it holds:
// writing there later costs no page faults. False where the kernel cannot.
bool MakeResident(void* begin, std::size_t bytes);

// Columns of an image `width` pixels wide, of `pixel_bytes` bytes a pixel, such that every page
// holding a pixel of the image holds a pixel of one of the columns, whatever the rows' pitch and
// wherever the image starts: reading these columns reads every page of the image. In order.
std::vector<int> ColumnsOnEveryPage(int width, int pixel_bytes);

// Blacks (0xFF000000) the pixels of an image in this memory (pitch in pixels) that lie on
// pages the process has touched: the others read as zeros, black where the image has no
// alpha, and stay untouched, so that a fresh picture costs no memory.
void BlackTouchedPixels(std::uint32_t* pixels, int width, int height, int pitch);
