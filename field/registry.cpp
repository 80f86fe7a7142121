// SPDX-License-Identifier: MIT
#include "field/registry.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "field/distance.h"
#include "ui/sysutils.h"

std::string SpotKey(int x, int y) {
  return IntToStr(x) + "," + IntToStr(y);
}

int TSpotRegistry::Add(std::string key) {
  const std::string_view text = key;
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) throw EConvertError("'" + key + "' is not a spot key");
  const TPoint centre{StrToInt(text.substr(0, comma)), StrToInt(text.substr(comma + 1))};
  return Append(std::move(key), centre, clWhite);
}

int TSpotRegistry::Add(int x, int y, TColor channels) {
  return Append(SpotKey(x, y), {x, y}, channels);
}

int TSpotRegistry::Append(std::string key, TPoint centre, TColor channels) {
  // Room first, so that the lists cannot fall out of step.
  centres_.reserve(centres_.size() + 1);
  channels_.reserve(channels_.size() + 1);
  const int index = keys_.Add(std::move(key));
  centres_.push_back(centre);
  channels_.push_back(channels);
  return index;
}

void TSpotRegistry::Delete(int k) {
  keys_.Delete(k);
  centres_.erase(centres_.begin() + k);
  channels_.erase(channels_.begin() + k);
}

void TSpotRegistry::Clear() {
  keys_.Clear();
  centres_.clear();
  channels_.clear();
}

namespace {

// The offset of two coordinates as an unsigned number, exact for any two ints.
std::uint32_t Offset(int a, int b) {
  return static_cast<std::uint32_t>(std::max(a, b)) - static_cast<std::uint32_t>(std::min(a, b));
}

// One pass over all spots without branches, so that it vectorises (with AVX2 where the
// processor has it): cheaper than stopping early, as most points are admitted after a look
// at every spot.
__attribute__((target_clones("avx2", "default"))) bool AnyCloser(std::span<const TPoint> centres,
                                                                 int x, int y, std::uint32_t d) {
  // An offset of d or more is far whatever the other: clamped there, the squares fit.
  const std::uint64_t limit = LargestSquareBelow(d);
  unsigned close = 0;
  for (const TPoint& c : centres) {
    const std::uint64_t dx = std::min(Offset(x, c.X), d), dy = std::min(Offset(y, c.Y), d);
    close |= dx * dx + dy * dy <= limit;
  }
  return close != 0;
}

}  // namespace

bool IsFarFromAll(const TSpotRegistry& list, int x, int y, int minDist) {
  // No rounded distance is below 0 or less.
  if (minDist <= 0) return true;
  return !AnyCloser(list.Centres(), x, y, static_cast<std::uint32_t>(minDist));
}

TAdmission AdmitPoint(TSpotRegistry& points, int x, int y, TColor channels) {
  if (IsFarFromAll(points, x, y, MinSpotSpacing)) {
    points.Add(x, y, channels);
    return TAdmission::Admitted;
  }
  // A registered point lies within the spacing of itself: only a point refused by the
  // spacing rule may be one.
  return points.IndexOf(SpotKey(x, y)) >= 0 ? TAdmission::AlreadyRegistered : TAdmission::Refused;
}
