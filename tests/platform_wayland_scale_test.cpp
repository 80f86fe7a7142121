// SPDX-License-Identifier: MIT
// The scale of Wayland outputs as the program reads it from what they say of themselves,
// and the whole scale a form's face is drawn at on them.
#include <gtest/gtest.h>

#include <memory>

#include "platform/wayland/wayland_backend.h"

namespace {

struct OutputCase {
  const char* why;
  int mode_width, mode_height, transform, logical_width, scale;
  int scale120;  // what the program takes
  int whole;     // the face's scale there
};

TEST(WaylandOutputScale, ComesFromTheModeAndLogicalSizeElseTheWholeScale) {
  const OutputCase cases[] = {
      {"AWholeScaleAlone", 3840, 2160, WL_OUTPUT_TRANSFORM_NORMAL, 0, 2, 240, 2},
      {"NoScaleSaidIsOne", 1920, 1080, WL_OUTPUT_TRANSFORM_NORMAL, 0, 0, 120, 1},
      {"OneAndAHalfFromTheLogicalSize", 2880, 1800, WL_OUTPUT_TRANSFORM_NORMAL, 1920, 2, 180, 2},
      {"OneAndAQuarter", 2400, 1600, WL_OUTPUT_TRANSFORM_NORMAL, 1920, 2, 150, 2},
      {"TurnedAQuarterItsHeightIsItsWidth", 2880, 1800, WL_OUTPUT_TRANSFORM_90, 1200, 2, 180, 2},
      {"RoundedToTheNearest120th", 1366, 768, WL_OUTPUT_TRANSFORM_NORMAL, 1093, 2, 150, 2},
      {"ThreeFromTheLogicalSize", 3840, 2160, WL_OUTPUT_TRANSFORM_NORMAL, 1280, 3, 360, 3},
      {"TwoWithHalfTheModeAsLogicalSize", 3840, 2160, WL_OUTPUT_TRANSFORM_NORMAL, 1920, 2, 240, 2},
      // mutter at 200 % in its physical layout: its logical size is its mode.
      {"TwoWhereTheLogicalSizeIsTheMode", 1920, 1080, WL_OUTPUT_TRANSFORM_NORMAL, 1920, 2, 240, 2},
      {"TwoWhereTheLogicalSizeSaysTwoAndTheOutputOne", 3840, 2160, WL_OUTPUT_TRANSFORM_NORMAL, 1920,
       1, 240, 2},
      {"AWholeScaleAbove16Is16", 1920, 1080, WL_OUTPUT_TRANSFORM_NORMAL, 0, 1000, 1920, 16},
      {"AWholeScaleThatOverflowsTimes120Is16", 1920, 1080, WL_OUTPUT_TRANSFORM_NORMAL, 0, 17895698,
       1920, 16},
      {"ALogicalSizeOfOnePointIs16", 3840, 2160, WL_OUTPUT_TRANSFORM_NORMAL, 1, 1, 1920, 16},
      {"TheLargestModeOverflowsNothing", 2147483647, 2160, WL_OUTPUT_TRANSFORM_NORMAL, 7, 1, 1920,
       16},
  };
  for (const OutputCase& c : cases) {
    TWaylandOutput o;
    o.mode_width = c.mode_width;
    o.mode_height = c.mode_height;
    o.transform = c.transform;
    o.logical_width = c.logical_width;
    o.scale = c.scale;
    EXPECT_EQ(OutputScale120(o), c.scale120) << c.why;
    TWaylandBackend b;
    TWaylandToplevel w;
    w.b = &b;
    b.outputs.push_back(std::make_unique<TWaylandOutput>(o));
    EXPECT_EQ(WholeScale(w), c.whole) << c.why << ": on no output yet, the largest";
    w.on.push_back(b.outputs.front().get());
    EXPECT_EQ(WholeScale(w), c.whole) << c.why << ": on it";
  }
}

}  // namespace
