// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <climits>

#include "ui/graphics.h"
#include "ui/string_list.h"
#include "ui/sysutils.h"

namespace {

// Numbers, string lists, fonts and colours are checked against fixed values, with most attention
// to the limits: the ends of the int range, indexes just outside a list, and sizes whose
// conversion would overflow.
TEST(IntToStr, IsPlainSignedDecimal) {
  EXPECT_EQ(IntToStr(0), "0");
  EXPECT_EQ(IntToStr(640), "640");
  EXPECT_EQ(IntToStr(-5), "-5");
  EXPECT_EQ(IntToStr(INT_MIN), "-2147483648");
  EXPECT_EQ(IntToStr(INT_MAX), "2147483647");
}

TEST(StrToInt, ReadsAnOptionalSignAndDigits) {
  // Leading zeros do not switch to octal, and both ends of the int range are accepted. INT_MIN has
  // no positive counterpart, so digits cannot simply be read as an int and negated.
  const std::pair<const char*, int> good[] = {
      {"0", 0},
      {"640", 640},
      {"-5", -5},
      {"+7", 7},
      {"007", 7},
      {"-2147483648", INT_MIN},
      {"2147483647", INT_MAX},
  };
  for (const auto& [text, value] : good) EXPECT_EQ(StrToInt(text), value) << text;
}

TEST(StrToInt, RefusesAnythingElseNamingTheText) {
  // Spaces, separators, prefixes and exponents are refused even after valid digits. The last three
  // are numbers in form but do not fit an int; two of them miss the range by one.
  for (const char* text : {"", "-", "+", " 1", "1 ", "1,2", "0x10", "1e3", "--1", "2147483648",
                           "-2147483649", "99999999999999999999"}) {
    try {
      StrToInt(text);
      // Reached only when nothing was thrown; it does not stop the loop, so the remaining texts
      // are still tried.
      ADD_FAILURE() << "accepted '" << text << "'";
    } catch (const EConvertError& e) {
      EXPECT_NE(std::string(e.what()).find(std::string("'") + text + "'"), std::string::npos)
          << e.what();
    }
  }
}

TEST(TStringList, KeepsOrderAndFindsTheFirstMatchIgnoringCase) {
  TStringList list;
  EXPECT_EQ(list.IndexOf("a"), -1);
  EXPECT_EQ(list.Add("1,2"), 0);
  EXPECT_EQ(list.Add("Abc"), 1);
  EXPECT_EQ(list.Add("abc"), 2) << "duplicates are not refused";
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.IndexOf("ABC"), 1);
  EXPECT_EQ(list.IndexOf("1,2"), 0);
  // The whole string has to match: "1,2" is just the beginning of this one.
  EXPECT_EQ(list.IndexOf("1,20"), -1);
  EXPECT_EQ(list.Strings[2], "abc");
  // With three entries, 3 is the first index past the end.
  EXPECT_THROW(list.Strings[3], EListError);
  EXPECT_THROW(list.Strings[-1], EListError);
  // Removes "Abc", so two entries remain and index 2 is no longer valid for the second Delete.
  list.Delete(1);
  EXPECT_EQ(list.IndexOf("ABC"), 1) << "the later duplicate moved up";
  EXPECT_THROW(list.Delete(2), EListError);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.IndexOf("1,2"), -1);
}

TEST(TFont, SizeInPointsAndHeightInPixelsAgreeAt96PixelsPerInch) {
  TFont font;
  font.SetSize(10);
  // 10 points are 10 * 96 / 72 = 13.33 pixels, rounded to 13; a height derived from a size is
  // negative. Back again, 11 pixels are 8.25 points, rounded to 8.
  EXPECT_EQ(font.Height(), -13);
  EXPECT_EQ(font.Size(), 10);
  font.SetHeight(-11);
  EXPECT_EQ(font.Size(), 8);
  // Four thirds of INT_MAX does not fit an int, so the height stops at the limit.
  font.SetSize(INT_MAX);
  EXPECT_EQ(font.Height(), -INT_MAX) << "no overflow, the largest height instead";
  font.SetHeight(INT_MIN);
  EXPECT_EQ(font.Size(), 1610612736) << "2^31 pixels are 3/4 of that in points";
}

TEST(Colors, AreLaidOutWithRedInTheLowestByte) {
  EXPECT_EQ(RGB(0xFF, 0, 0), clRed);
  EXPECT_EQ(RGB(0xC0, 0xC0, 0xC0), clSilver);
  EXPECT_EQ(ColorToRGB(clWindowText), clBlack);
  // The top byte is not part of the colour and is dropped.
  EXPECT_EQ(ColorToRGB(0x01ABCDEF), 0xABCDEFu);
}

}  // namespace
