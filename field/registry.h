// SPDX-License-Identifier: MIT
// The registry of placed spots: each spot's centre kept as a text key "x,y" in the order
// the spots were placed, and the spacing rule that keeps spots apart.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/graphics.h"
#include "ui/string_list.h"

inline constexpr int MinSpotSpacing = 200;

// "x,y" in plain decimal: (640, 512) is "640,512", (-5, 30) is "-5,30".
std::string SpotKey(int x, int y);

// The spots' keys in the order they were placed, each kept with its point as numbers (the
// spacing rule compares every spot at every click) and the channels it was drawn in (so that
// the picture can be drawn again from the registry).
class TSpotRegistry {
 public:
  TSpotRegistry() = default;
  TSpotRegistry(const TSpotRegistry&) = delete;
  TSpotRegistry& operator=(const TSpotRegistry&) = delete;

  // Appends at the end, refusing nothing but text that is not two integers around a comma
  // as StrToInt reads them (EConvertError).
  int Add(std::string key);
  // Appends the key of (x, y), of a spot in these channels.
  int Add(int x, int y, TColor channels = clWhite);
  // The index of the first equal key, searching from 0; -1 when there is none.
  int IndexOf(std::string_view key) const { return keys_.IndexOf(key); }
  // Removes the key at index k; outside the list, throws EListError.
  void Delete(int k);
  void Clear();
  int Count() const { return keys_.Count(); }
  // Strings[k], 0-based.
  const TStringList::StringsProperty& Strings = keys_.Strings;

  // The spots' centres and channels, in the keys' order.
  std::span<const TPoint> Centres() const { return centres_; }
  std::span<const TColor> Channels() const { return channels_; }

 private:
  int Append(std::string key, TPoint centre, TColor channels);

  TStringList keys_;
  std::vector<TPoint> centres_;
  std::vector<TColor> channels_;
};

// Whether every spot of the registry lies at a rounded distance of at least minDist from
// (x, y); true for an empty registry.
bool IsFarFromAll(const TSpotRegistry& list, int x, int y, int minDist);

enum class TAdmission { AlreadyRegistered, Admitted, Refused };

// Offers the point, of a spot in these channels, to the registry: its key is appended when
// it is new and at least MinSpotSpacing from every registered spot (Admitted); a known key
// changes nothing (AlreadyRegistered), and so does a point too close to a spot (Refused).
TAdmission AdmitPoint(TSpotRegistry& points, int x, int y, TColor channels = clWhite);
