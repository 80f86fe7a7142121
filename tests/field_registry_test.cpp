// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <climits>

#include "field/registry.h"
#include "ui/sysutils.h"

namespace {

// Checks the registry of placed spots and the rule by which AdmitPoint adds to it. A point is
// refused when its rounded distance to a registered one is under 200, a point already there gets
// an answer of its own, and an admitted one is appended; IsFarFromAll applies the distance rule
// for a distance of the caller's choice. The registry holds a spot both as a text key in Strings
// and as a point in Centres, and the two have to stay in step.
TEST(SpotKey, IsPlainDecimalAroundAComma) {
  EXPECT_EQ(SpotKey(640, 512), "640,512");
  EXPECT_EQ(SpotKey(-5, 30), "-5,30");
  EXPECT_EQ(SpotKey(0, -0), "0,0");
  EXPECT_EQ(SpotKey(INT_MIN, INT_MAX), "-2147483648,2147483647");
}

struct AdmissionCase {
  const char* why;
  int x, y;
  TAdmission expected;
};

TEST(AdmitPoint, AroundOneSpotFollowsTheRoundedDistance) {
  const AdmissionCase cases[] = {
      {"distance 200", 500, 300, TAdmission::Admitted},
      {"distance 199", 499, 300, TAdmission::Refused},
      {"exactly 200 on a diagonal", 420, 460, TAdmission::Admitted},
      {"199.49 rounds to 199", 499, 314, TAdmission::Refused},
      {"199.56 rounds to 200", 499, 315, TAdmission::Admitted},
      {"the spot itself", 300, 300, TAdmission::AlreadyRegistered},
      {"far away to the upper left", -5000, -5000, TAdmission::Admitted},
  };
  for (const auto& c : cases) {
    TSpotRegistry points;
    ASSERT_EQ(AdmitPoint(points, 300, 300), TAdmission::Admitted);
    EXPECT_EQ(AdmitPoint(points, c.x, c.y), c.expected) << c.why;
    // A refused or already registered point must not be added, so the count stays at 1.
    const int count = c.expected == TAdmission::Admitted ? 2 : 1;
    EXPECT_EQ(points.Count(), count) << c.why;
    if (c.expected == TAdmission::Admitted) {
      EXPECT_EQ(points.Strings[1], SpotKey(c.x, c.y));
    }
  }
}

TEST(AdmitPoint, AnEmptyRegistryAdmitsAnyPoint) {
  for (const auto& [x, y] : {std::pair{0, 0}, {INT_MIN, INT_MIN}, {INT_MAX, INT_MIN}, {-1, 7}}) {
    TSpotRegistry points;
    EXPECT_EQ(AdmitPoint(points, x, y), TAdmission::Admitted);
    EXPECT_EQ(points.Count(), 1);
  }
}

TEST(AdmitPoint, ComparesWithEverySpotInOrderOfPlacing) {
  TSpotRegistry points;
  // Spots 400 apart are all admitted. The refusal below can come from the fourth alone: (1300,
  // 100) is 141 from it but 510 from the third.
  for (int x : {0, 400, 800, 1200}) ASSERT_EQ(AdmitPoint(points, x, 0), TAdmission::Admitted);
  EXPECT_EQ(points.IndexOf("1200,0"), 3);
  // Far from all but the last one.
  EXPECT_EQ(AdmitPoint(points, 1300, 100), TAdmission::Refused);
  EXPECT_EQ(points.Count(), 4);
}

TEST(AdmitPoint, NegativeKeysParseBackAsNegative) {
  TSpotRegistry points;
  ASSERT_EQ(AdmitPoint(points, -300, -300), TAdmission::Admitted);
  EXPECT_EQ(points.Strings[0], "-300,-300");
  // Read as positive, this spot would be far from (-300, -150).
  EXPECT_EQ(AdmitPoint(points, -300, -150), TAdmission::Refused);
  // Exactly 200 from the first spot. The point refused just before, 50 away, must have left
  // nothing behind, or it would refuse this one.
  EXPECT_EQ(AdmitPoint(points, -300, -100), TAdmission::Admitted);
}

TEST(AdmitPoint, AfterAClearTheFormerPlaceIsFree) {
  TSpotRegistry points;
  ASSERT_EQ(AdmitPoint(points, 300, 300), TAdmission::Admitted);
  points.Clear();
  EXPECT_EQ(AdmitPoint(points, 300, 300), TAdmission::Admitted);
  EXPECT_EQ(AdmitPoint(points, 310, 300), TAdmission::Refused);
}

TEST(AdmitPoint, SpotsAtTheEndsOfIntKeepApart) {
  TSpotRegistry points;
  ASSERT_EQ(AdmitPoint(points, INT_MAX, INT_MAX), TAdmission::Admitted);
  // The corners differ by 4294967295 on both axes, more than int holds; wrapped to 32 bits the
  // difference would be 1, and the spots would seem to touch.
  EXPECT_EQ(AdmitPoint(points, INT_MIN, INT_MIN), TAdmission::Admitted);
  EXPECT_EQ(AdmitPoint(points, INT_MAX - 100, INT_MAX), TAdmission::Refused);
}

TEST(IsFarFromAll, HoldsForAnyDistanceAndAnyPoints) {
  TSpotRegistry points;
  points.Add("0,0");
  points.Add("-2147483648,2147483647");
  // 46340 is the largest whole number whose square fits in an int. 60000 on both axes sums to
  // 7200000000, so these rows need wider arithmetic.
  struct Case {
    const char* why;
    int x, y, distance;
    bool far;
  } cases[] = {
      {"100000 away, asked for 100000", 100000, 0, 100000, true},
      {"100000 away, asked for 100001", 100000, 0, 100001, false},
      {"a distance beyond 46340 squared twice", 60000, 60000, 84853, true},
      {"84852.8 rounds to 84853", 60000, 60000, 84854, false},
      {"the far corner of int", 2147483647, -2147483648, 2147483647, true},
      {"near the far corner", -2147483000, 2147483000, 1000, false},
      {"a distance of 0 is kept by anything", 0, 0, 0, true},
      {"a negative distance too", 0, 0, -7, true},
  };
  for (const auto& c : cases) EXPECT_EQ(IsFarFromAll(points, c.x, c.y, c.distance), c.far) << c.why;
}

TEST(TSpotRegistry, RefusesTextThatIsNotAKeyAndStaysAsItWas) {
  TSpotRegistry points;
  points.Add("5,6");
  for (const char* key : {"", "12", "1,", ",2", "1,2,3", "a,b", "1, 2", "99999999999,0", "-,1"}) {
    EXPECT_THROW(points.Add(key), EConvertError) << "'" << key << "'";
    // The text has to be read in full before either list grows, or Strings and Centres would no
    // longer match index by index.
    EXPECT_EQ(points.Count(), 1);
    EXPECT_EQ(points.Centres().size(), 1u);
  }
  EXPECT_EQ(points.Add("+7,-2147483648"), 1) << "what StrToInt reads is a key";
  EXPECT_EQ(points.Centres()[1], (TPoint{7, INT_MIN}));
  points.Delete(0);
  // The text is kept as it was given, plus sign included, and both lists have moved down by one.
  EXPECT_EQ(points.Strings[0], "+7,-2147483648");
  EXPECT_EQ(points.Centres()[0], (TPoint{7, INT_MIN}));
  // One spot is left, so index 1 is just past the end.
  EXPECT_THROW(points.Delete(1), EListError);
  EXPECT_EQ(points.IndexOf("+7,-2147483648"), 0);
}

}  // namespace
