// SPDX-License-Identifier: MIT
// Text, the integer conversions, and the layer's exceptions.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

using AnsiString = std::string;

// The base of the layer's exceptions; the error display shows its message.
class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// Text that is not an integer.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// Plain signed decimal: no leading zeros or spaces, no plus, '-' for negatives.
AnsiString IntToStr(int value);

// An optional sign and decimal digits, nothing else, within the range of int. Throws
// EConvertError naming the text otherwise.
int StrToInt(std::string_view text);

// The same rule without throwing: false, and value untouched, where StrToInt would throw.
bool TryStrToInt(std::string_view text, int& value);

// An index outside a list.
class EListError : public Exception {
 public:
  using Exception::Exception;
};
