// SPDX-License-Identifier: MIT
// Distances between points of the window, rounded to whole pixels.
#pragma once

#include <cstdint>

// The Euclidean distance from (x1, y1) to (x2, y2), rounded to the nearest integer;
// distances beyond the range of int give INT_MAX. Exact for every pair of ints.
int PointDistance(int x1, int y1, int x2, int y2);

// The largest dx² + dy² whose rounded square root is below d, for d >= 1: d² - d, as the
// root of a whole number is never halfway between two whole numbers. Exact up to 2^32.
constexpr std::uint64_t LargestSquareBelow(std::uint64_t d) {
  return d * d - d;
}
