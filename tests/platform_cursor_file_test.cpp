// SPDX-License-Identifier: MIT
// The pointer's picture read from a cursor theme's file, and themes found by their folders
// and what they inherit: against small files of the test's own.
#include <gtest/gtest.h>

#include "cursor_fixture.h"
#include "platform/wayland/cursor_file.h"
#include "x_session.h"

namespace {

TEST(CursorFile, ReadsTheImageNearestInSize) {
  const std::string two = XcursorFile({24, 48});
  struct Case {
    const char* why;
    std::string file;
    int size;
    int width;  // 0: none
  } cases[] = {
      {"ItsOwnSize", two, 24, 24},
      {"TheOtherSize", two, 48, 48},
      {"NearerTheSmaller", two, 30, 24},
      {"NearerTheLarger", two, 40, 48},
      {"BeyondBoth", two, 96, 48},
      {"CutShortInItsPixels", two.substr(0, two.size() - 1), 48, 0},
      {"CutShortInItsTable", two.substr(0, 20), 24, 0},
      {"NoMagic", "Xcux" + two.substr(4), 24, 0},
      {"Empty", "", 24, 0},
      {"NoImages", XcursorFile({}), 24, 0},
  };
  for (const Case& c : cases) {
    const auto image = ReadXcursor(c.file, c.size);
    ASSERT_EQ(image.has_value(), c.width > 0) << c.why;
    if (!image) continue;
    EXPECT_EQ(image->width, c.width) << c.why;
    EXPECT_EQ(image->height, c.width) << c.why;
    EXPECT_EQ(image->hot_x, c.width / 4) << c.why;
    EXPECT_EQ(image->pixels.size(), static_cast<std::size_t>(c.width * c.width)) << c.why;
    EXPECT_EQ(image->pixels.back(), 0xFF000000u | static_cast<std::uint32_t>(c.width)) << c.why;
  }
}

TEST(CursorFile, ASideBeyondWhatTheFileHoldsIsNoImage) {
  std::string file = XcursorFile({24});
  // Its width said as 65535: beyond Xcursor's bound, and beyond the file.
  file[16 + 12 + 16] = '\xFF';
  file[16 + 12 + 17] = '\xFF';
  EXPECT_FALSE(ReadXcursor(file, 24).has_value());
}

// Themes in two folders: "child" inherits "parent", which alone has the arrow; "default"
// inherits "child"; "loop" and "round" inherit each other.
class CursorThemes : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string first = folder.Path() + "/first", second = folder.Path() + "/second";
    WriteFile(first + "/child/index.theme", "[Icon Theme]\nName=child\nInherits = parent\n");
    WriteFile(second + "/parent/cursors/left_ptr", XcursorFile({32}));
    WriteFile(first + "/default/index.theme", "[Icon Theme]\nInherits=missing,child\n");
    WriteFile(first + "/loop/index.theme", "[Icon Theme]\nInherits=round\n");
    WriteFile(first + "/round/index.theme", "[Icon Theme]\nInherits=loop\n");
    WriteFile(first + "/own/cursors/left_ptr", XcursorFile({16}));
    folders = {first, second};
  }
  ScratchFolder folder{"cursor-themes"};
  std::vector<std::string> folders;
};

TEST_F(CursorThemes, AreFoundInTheirFoldersAndThoseTheyInherit) {
  struct Case {
    const char* why;
    const char* theme;
    int width;  // 0: none
  } cases[] = {
      {"ItsOwn", "own", 16},
      {"InheritedFromAThemeInAnotherFolder", "child", 32},
      {"NoneNamedIsDefault", nullptr, 32},
      {"AMissingThemeFallsBackToDefault", "missing", 32},
      {"AThemeThatInheritsItselfEnds", "loop", 32},
      {"ANameThatLeadsElsewhereIsNoTheme", "../first/own", 32},
  };
  for (const Case& c : cases) {
    const auto image = LoadCursorImage(c.theme, "left_ptr", 24, folders);
    ASSERT_EQ(image.has_value(), c.width > 0) << c.why;
    if (image) {
      EXPECT_EQ(image->width, c.width) << c.why;
    }
  }
  EXPECT_FALSE(LoadCursorImage("own", "no_such_cursor", 24, folders).has_value());
}

}  // namespace
