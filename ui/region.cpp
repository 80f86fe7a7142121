// SPDX-License-Identifier: MIT
#include "ui/region.h"

namespace {
long long Area(const TRect& r) {
  return static_cast<long long>(r.Width()) * r.Height();
}
}  // namespace

void TRegion::Add(const TRect& r) {
  if (r.IsEmpty()) return;
  int best = -1;
  long long best_growth = 0;
  for (int i = 0; i < count_; ++i) {
    TRect& box = boxes_[static_cast<std::size_t>(i)];
    const TRect both = Union(box, r);
    const long long growth = Area(both) - Area(box);
    // Overlapping, or the union costs no more to show than both apart.
    if (!Intersect(box, r).IsEmpty() || Area(both) <= Area(box) + Area(r)) {
      box = both;
      return;
    }
    if (best < 0 || growth < best_growth) {
      best = i;
      best_growth = growth;
    }
  }
  if (count_ < MaxBoxes) {
    boxes_[static_cast<std::size_t>(count_++)] = r;
    return;
  }
  TRect& box = boxes_[static_cast<std::size_t>(best)];
  box = Union(box, r);
}

TRect TRegion::Bounds() const {
  TRect all;
  for (int i = 0; i < count_; ++i) all = Union(all, boxes_[static_cast<std::size_t>(i)]);
  return all;
}
