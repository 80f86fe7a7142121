// SPDX-License-Identifier: MIT
#include "error_box.h"

#include <gtest/gtest.h>

#include <cstdio>

// Finds, measures and sizes windows by running xwininfo and xdotool and reading the text they
// print. Both waits poll FindBox, whose 0 stands for no box, and the sizing functions take another
// path when a window manager runs.
unsigned long FindBox(XSession& x) {
  const std::string tree = x.Run("xwininfo -root -tree");
  const std::size_t at = tree.find("\"spots\": ");
  if (at == std::string::npos) return 0;
  // xwininfo prints a window's id before its name, so the nearest 0x before the caption begins
  // this window's id.
  const std::size_t id = tree.rfind("0x", at);
  return std::stoul(tree.substr(id, at - id), nullptr, 16);
}

unsigned long WaitForBox(XSession& x) {
  unsigned long box = 0;
  WaitUntil([&] { return (box = FindBox(x)) != 0; }, 5000);
  return box;
}

bool WaitForNoBox(XSession& x) {
  return WaitUntil([&] { return FindBox(x) == 0; }, 5000);
}

BoxGeometry GeometryOf(XSession& x, unsigned long window) {
  BoxGeometry g;
  const std::string where = x.Run("xdotool getwindowgeometry " + std::to_string(window));
  const std::size_t position = where.find("Position: "), geometry = where.find("Geometry: ");
  // A part that was not printed leaves its two fields at 0.
  if (position != std::string::npos)
    std::sscanf(where.c_str() + position, "Position: %d,%d", &g.left, &g.top);
  if (geometry != std::string::npos)
    std::sscanf(where.c_str() + geometry, "Geometry: %dx%d", &g.width, &g.height);
  return g;
}

void ResizeMainWindow(XSession& x, int width, int height) {
  if (!x.WindowManager().empty()) {
    ASSERT_TRUE(x.SetMaximised("Form1", false));
  }
  ASSERT_EQ(x.Xdotool("search --name Form1 windowsize --sync " + std::to_string(width) + " " +
                      std::to_string(height)),
            0);
}

void RestoreMainWindow(XSession& x) {
  if (x.WindowManager().empty()) return ResizeMainWindow(x, x.Width(), x.Height());
  ASSERT_TRUE(x.SetMaximised("Form1", true));
  // Position and size are matched as one text, so a window of the full size but off the corner
  // does not pass.
  const std::string full = "Position: 0,0 (screen: 0)\n  Geometry: " + std::to_string(x.Width()) +
                           "x" + std::to_string(x.Height());
  ASSERT_TRUE(WaitUntil(
      [&] {
        return x.Run("xdotool search --name Form1 getwindowgeometry").find(full) !=
               std::string::npos;
      },
      5000))
      << "not maximised again";
}
