// SPDX-License-Identifier: MIT
// An ordered list of strings that refuses nothing: Add appends at the end, and lookups
// compare without regard to letter case.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class TStringList {
 public:
  // Appends at the end; returns the new string's index.
  int Add(std::string s);
  // The index of the first string equal to s, letter case ignored, searching from 0; -1
  // when there is none.
  int IndexOf(std::string_view s) const;
  void Clear() { items_.clear(); }
  // Removes the string at index k; an index outside the list throws EListError.
  void Delete(int k);
  int Count() const { return static_cast<int>(items_.size()); }

  // Strings[k], 0-based; an index outside 0 .. Count-1 throws the layer's EListError.
  class StringsProperty {
   public:
    const std::string& operator[](int k) const;

   private:
    friend class TStringList;
    explicit StringsProperty(const TStringList& list) : list_(list) {}
    const TStringList& list_;
  };
  const StringsProperty Strings{*this};

 private:
  std::vector<std::string> items_;
};
