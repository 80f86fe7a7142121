// SPDX-License-Identifier: MIT
#include "ui/string_list.h"

#include "ui/sysutils.h"

namespace {

// Folds only A to Z, whatever the locale. Other bytes must match exactly, so accented capitals in
// UTF-8 differ from their small letters.
bool SameTextAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

int TStringList::Add(std::string s) {
  items_.push_back(std::move(s));
  return Count() - 1;
}

// Searches from the front, so among duplicates the lowest index wins; -1 means no match.
int TStringList::IndexOf(std::string_view s) const {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (SameTextAscii(items_[i], s)) return static_cast<int>(i);
  return -1;
}

namespace {
// Valid indexes run from 0 to count - 1, so an empty list refuses every index.
void CheckIndex(int k, int count) {
  if (k < 0 || k >= count) throw EListError("List index out of bounds (" + IntToStr(k) + ")");
}
}  // namespace

void TStringList::Delete(int k) {
  CheckIndex(k, Count());
  items_.erase(items_.begin() + k);
}

// The reference points into the list's own storage: an Add or Delete may invalidate it.
const std::string& TStringList::StringsProperty::operator[](int k) const {
  CheckIndex(k, list_.Count());
  return list_.items_[static_cast<std::size_t>(k)];
}
