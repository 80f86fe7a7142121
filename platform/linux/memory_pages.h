// SPDX-License-Identifier: MIT
// The pages of a block of memory. Pages that the process never touched read as zeros and
// cost no memory until they are written; the first touch of each costs a page fault, in the
// program and again in a display server that shares them.
#pragma once

#include <cstddef>
#include <vector>

// Gives [begin, begin + bytes) memory on every page, writable, without changing what it holds:
// writing there later costs no page faults. False where the kernel cannot.
bool MakeResident(void* begin, std::size_t bytes);

// Columns of an image `width` pixels wide, of `pixel_bytes` bytes a pixel, such that every page
// holding a pixel of the image holds a pixel of one of the columns, whatever the rows' pitch and
// wherever the image starts: reading these columns reads every page of the image. In order.
std::vector<int> ColumnsOnEveryPage(int width, int pixel_bytes);
