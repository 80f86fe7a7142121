#include "field/registry.h"

#include <string_view>

#include "field/distance.h"
#include "ui/sysutils.h"

std::string SpotKey(int x, int y) {
  return IntToStr(x) + "," + IntToStr(y);
}

bool IsFarFromAll(const TStringList& list, int x, int y, int minDist) {
  for (int k = 0; k < list.Count(); ++k) {
    const std::string_view key = list.Strings[k];
    const std::size_t comma = key.find(',');
    if (comma == std::string_view::npos)
      throw EConvertError("'" + std::string(key) + "' is not a spot key");
    const int kx = StrToInt(key.substr(0, comma));
    const int ky = StrToInt(key.substr(comma + 1));
    if (RoundedDistanceBelow(static_cast<long long>(x) - kx, static_cast<long long>(y) - ky,
                             minDist))
      return false;
  }
  return true;
}

TAdmission AdmitPoint(TStringList& points, int x, int y) {
  std::string key = SpotKey(x, y);
  if (points.IndexOf(key) >= 0) return TAdmission::AlreadyRegistered;
  if (!IsFarFromAll(points, x, y, MinSpotSpacing)) return TAdmission::Refused;
  points.Add(std::move(key));
  return TAdmission::Admitted;
}
