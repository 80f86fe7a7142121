#include "field/registry.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "field/distance.h"
#include "ui/sysutils.h"

std::string SpotKey(int x, int y) {
  return IntToStr(x) + "," + IntToStr(y);
}

namespace {

// Reads one side of a key up to `stop` or the end, as StrToInt would; false where it
// would refuse.
bool ReadSide(const char*& p, const char* end, char stop, int& value) {
  bool negative = false;
  if (p < end && (*p == '-' || *p == '+')) negative = *p++ == '-';
  const char* digits = p;
  long long n = 0;
  for (; p < end && *p != stop; ++p) {
    const unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
    if (digit > 9) return false;
    n = n * 10 + digit;
    if (n > 2147483648LL) return false;
  }
  if (p == digits || (!negative && n > 2147483647LL)) return false;
  value = static_cast<int>(negative ? -n : n);
  return true;
}

// The point of a key "x,y"; throws EConvertError naming what is not a number.
void ReadKey(std::string_view key, int& x, int& y) {
  const char* p = key.data();
  const char* end = p + key.size();
  if (ReadSide(p, end, ',', x) && p < end && ReadSide(++p, end, ',', y) && p == end) return;
  const std::size_t comma = key.find(',');
  if (comma != std::string_view::npos) {
    // One of the sides is no integer: StrToInt says which.
    StrToInt(key.substr(0, comma));
    StrToInt(key.substr(comma + 1));
  }
  std::string message = "'";
  message += key;
  message += "' is not a spot key";
  throw EConvertError(message);
}

}  // namespace

int TSpotRegistry::Add(std::string key) {
  TPoint centre;
  ReadKey(key, centre.X, centre.Y);
  return Append(std::move(key), centre);
}

int TSpotRegistry::Add(int x, int y) {
  return Append(SpotKey(x, y), {x, y});
}

int TSpotRegistry::Append(std::string key, TPoint centre) {
  centres_.reserve(centres_.size() + 1);  // so that the two lists cannot fall out of step
  const int index = keys_.Add(std::move(key));
  centres_.push_back(centre);
  return index;
}

void TSpotRegistry::Delete(int k) {
  keys_.Delete(k);
  centres_.erase(centres_.begin() + k);
}

void TSpotRegistry::Clear() {
  keys_.Clear();
  centres_.clear();
}

namespace {

struct Nearby {
  bool equal = false;  // a spot stands at the point itself
  bool close = false;  // a spot stands closer than the distance
};

// The offset of two coordinates as an unsigned number, exact for any two ints.
std::uint32_t Offset(int a, int b) {
  return static_cast<std::uint32_t>(std::max(a, b)) - static_cast<std::uint32_t>(std::min(a, b));
}

// One pass over all spots, without branches, so that it vectorises (with AVX2 where the
// processor has it): cheaper than stopping early, as most points are admitted after a
// look at every spot. Square is a type that holds 2 d², d the distance.
template <class Square>
Nearby ScanWith(std::span<const TPoint> centres, int x, int y, std::uint32_t d) {
  // An offset of d or more is far whatever the other: clamped there, the squares fit, and
  // the rounded distance is below d exactly when dx² + dy² <= d² - d.
  const Square limit = Square{d} * d - d;
  unsigned equal = 0, close = 0;
  for (const TPoint& c : centres) {
    const Square dx = std::min(Offset(x, c.X), d), dy = std::min(Offset(y, c.Y), d);
    equal |= (dx | dy) == 0;
    close |= dx * dx + dy * dy <= limit;
  }
  return {equal != 0, close != 0 && d > 0};
}

__attribute__((target_clones("avx2", "default"))) Nearby Scan(const TSpotRegistry& list, int x,
                                                              int y, int distance) {
  const std::uint32_t d = distance > 0 ? static_cast<std::uint32_t>(distance) : 0;
  if (d <= 46340) return ScanWith<std::uint32_t>(list.Centres(), x, y, d);
  return ScanWith<std::uint64_t>(list.Centres(), x, y, d);
}

}  // namespace

bool IsFarFromAll(const TSpotRegistry& list, int x, int y, int minDist) {
  return !Scan(list, x, y, minDist).close;
}

TAdmission AdmitPoint(TSpotRegistry& points, int x, int y) {
  // Keys are made by one rule, so equal keys are equal points: comparing the points finds
  // a registered key without comparing text.
  const Nearby nearby = Scan(points, x, y, MinSpotSpacing);
  if (nearby.equal) return TAdmission::AlreadyRegistered;
  if (nearby.close) return TAdmission::Refused;
  points.Add(x, y);
  return TAdmission::Admitted;
}
