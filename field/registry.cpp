#include "field/registry.h"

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

bool IsFarFromAll(const TSpotRegistry& list, int x, int y, int minDist) {
  for (const TPoint& c : list.Centres())
    if (RoundedDistanceBelow(static_cast<long long>(x) - c.X, static_cast<long long>(y) - c.Y,
                             minDist))
      return false;
  return true;
}

TAdmission AdmitPoint(TSpotRegistry& points, int x, int y) {
  // Keys are made by one rule, so equal keys are equal points: comparing the points finds
  // a registered key without comparing text.
  for (const TPoint& c : points.Centres())
    if (c.X == x && c.Y == y) return TAdmission::AlreadyRegistered;
  if (!IsFarFromAll(points, x, y, MinSpotSpacing)) return TAdmission::Refused;
  points.Add(SpotKey(x, y));
  return TAdmission::Admitted;
}
