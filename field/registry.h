// The registry of placed spots: each spot's centre kept as a text key "x,y" in the order
// the spots were placed, and the spacing rule that keeps spots apart.
#pragma once

#include <string>

#include "ui/string_list.h"

inline constexpr int MinSpotSpacing = 200;

// "x,y" in plain decimal: (640, 512) is "640,512", (-5, 30) is "-5,30".
std::string SpotKey(int x, int y);

// Whether every key of the list lies at a rounded distance of at least minDist from
// (x, y); true for an empty list. Throws EConvertError on a key that is not "x,y".
bool IsFarFromAll(const TStringList& list, int x, int y, int minDist);

enum class TAdmission { AlreadyRegistered, Admitted, Refused };

// Offers the point to the registry: its key is appended when it is new and at least
// MinSpotSpacing from every registered spot (Admitted); a known key changes nothing
// (AlreadyRegistered), and so does a point too close to a spot (Refused).
TAdmission AdmitPoint(TStringList& points, int x, int y);
