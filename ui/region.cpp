// SPDX-License-Identifier: MIT
#include "ui/region.h"

#include <algorithm>

namespace {
// Widening the width first makes the product 64-bit: a box of 65,536 by 65,536 has 2^32 pixels,
// which overflows a 32-bit int.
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
    // With boxes 10 by 10, one at Left 0 and one at Left 10 have a union of 200, equal to 100 +
    // 100, and merge; at Left 12 the union is 220 and they stay apart.
    const TRect both = Union(box, r);
    const long long growth = Area(both) - Area(box);
    // Overlapping, or the union costs no more to show than both apart.
    if (!Intersect(box, r).IsEmpty() || Area(both) <= Area(box) + Area(r)) {
      // The first box that fits takes r, and the grown box is not tested against the others, so
      // boxes may overlap. Bands allows for that.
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
  // The array is full and no box returned early, so the loop has set best to a valid index.
  TRect& box = boxes_[static_cast<std::size_t>(best)];
  box = Union(box, r);
}

TRect TRegion::Bounds() const {
  TRect all;
  for (int i = 0; i < count_; ++i) all = Union(all, boxes_[static_cast<std::size_t>(i)]);
  return all;
}

std::vector<TRect> TRegion::Bands(int join_gap) const {
  std::vector<int> edges;
  for (int i = 0; i < count_; ++i) {
    edges.push_back(boxes_[static_cast<std::size_t>(i)].Top);
    edges.push_back(boxes_[static_cast<std::size_t>(i)].Bottom);
  }
  std::sort(edges.begin(), edges.end());
  // No box starts or ends between two neighbouring edges, so each box covers such a strip from top
  // to bottom or misses it.
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  std::vector<TRect> bands;
  std::size_t previous = 0;  // where the previous band's runs start in `bands`
  std::vector<std::pair<int, int>> runs;
  for (std::size_t e = 0; e + 1 < edges.size(); ++e) {
    const int top = edges[e], bottom = edges[e + 1];
    runs.clear();
    for (int i = 0; i < count_; ++i) {
      const TRect& box = boxes_[static_cast<std::size_t>(i)];
      if (box.Top <= top && box.Bottom >= bottom) runs.push_back({box.Left, box.Right});
    }
    std::sort(runs.begin(), runs.end());
    std::size_t joined = 0;
    for (const auto& run : runs) {
      // Sorted by left edge, a run need only be compared with the last one kept. Runs 0-10 and
      // 14-20 become 0-20 at a join_gap of 4 and stay two at 3. The larger right edge is kept
      // because a run may lie inside the one before it.
      if (joined > 0 && static_cast<long long>(run.first) - runs[joined - 1].second <= join_gap)
        runs[joined - 1].second = std::max(runs[joined - 1].second, run.second);
      else
        runs[joined++] = run;
    }
    runs.resize(joined);
    // A band with the runs of the one just above it grows that one instead.
    const std::size_t above = bands.size() - previous;
    // The test of above guards bands.back() against an empty vector. A strip without boxes leaves
    // above at 0 for the next strip, so no band grows across a gap.
    bool same = above == runs.size() && above > 0 && bands.back().Bottom == top;
    for (std::size_t k = 0; same && k < above; ++k)
      same =
          bands[previous + k].Left == runs[k].first && bands[previous + k].Right == runs[k].second;
    if (same) {
      for (std::size_t k = 0; k < above; ++k) bands[previous + k].Bottom = bottom;
      continue;
    }
    previous = bands.size();
    for (const auto& [left, right] : runs) bands.push_back({left, top, right, bottom});
  }
  return bands;
}
