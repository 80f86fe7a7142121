// SPDX-License-Identifier: MIT
#include "ui/sysutils.h"

#include <charconv>

AnsiString IntToStr(int value) {
  // The longest int, -2147483648, takes 11 characters, so to_chars cannot run out of room.
  char buffer[16];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return AnsiString(buffer, end);
}

bool TryStrToInt(std::string_view text, int& value) {
  bool negative = false;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return false;
  // Accumulated as a negative number, whose range holds INT_MIN.
  long long n = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return false;
    n = n * 10 - (c - '0');
    // Checking after each digit keeps n small enough that the next multiplication cannot overflow,
    // however long the text.
    if (n < -2147483648LL) return false;
  }
  // Negating -2147483648 would not fit int, so "2147483648" fails here while "-2147483648" passes.
  if (!negative && n < -2147483647LL) return false;
  value = static_cast<int>(negative ? n : -n);
  return true;
}

int StrToInt(std::string_view text) {
  int value = 0;
  if (!TryStrToInt(text, value))
    throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
  return value;
}
