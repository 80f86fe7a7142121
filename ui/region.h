// SPDX-License-Identifier: MIT
// A few rectangles that together cover what changed: a spot far from the panel and the
// panel stay two small boxes instead of one that spans the screen between them.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "ui/graphics.h"

class TRegion {
 public:
  // Enough that spots scattered over the largest screen stay boxes of their own: showing or
  // clearing a box costs its area, and a box that spans two far-apart spots costs the black
  // between them. Many more spots than that lie close, and merge with little waste.
  static constexpr int MaxBoxes = 256;

  // Covers r too. Boxes that overlap or nearly so merge; past MaxBoxes, r joins the box
  // that grows least.
  void Add(const TRect& r);
  bool IsEmpty() const { return count_ == 0; }
  int Count() const { return count_; }
  const TRect& operator[](int i) const { return boxes_[static_cast<std::size_t>(i)]; }
  std::span<const TRect> Boxes() const { return {boxes_.data(), static_cast<std::size_t>(count_)}; }
  // The one rectangle around all of it.
  TRect Bounds() const;
  // The same pixels as rectangles of whole rows that do not overlap: bands from top to
  // bottom, each its runs from left to right, where runs in a row up to `join_gap` pixels
  // apart are one, the pixels between them too.
  std::vector<TRect> Bands(int join_gap) const;

 private:
  std::array<TRect, MaxBoxes> boxes_{};
  int count_ = 0;
};
