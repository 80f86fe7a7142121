// SPDX-License-Identifier: MIT
// The pointer's picture from the user's cursor theme: one image of one cursor, read from
// its Xcursor file, not the whole theme. Themes are found as the X cursor library finds
// them (XCURSOR_PATH, else the usual icon folders), and a theme without the cursor takes it
// from the themes it inherits.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct TCursorImage {
  int width = 0, height = 0;
  int hot_x = 0, hot_y = 0;
  std::vector<std::uint32_t> pixels;  // premultiplied ARGB, row after row
};

// The image of an Xcursor file's contents nearest to `size` pixels (its first frame); none
// where the contents are no such file or hold no image within their bounds.
std::optional<TCursorImage> ReadXcursor(std::string_view file, int size);

// The folders searched for themes, in order: XCURSOR_PATH's, else the user's and the
// system's icon folders.
std::vector<std::string> CursorThemeFolders();

// The image of cursor `name` in `theme` (nullptr or empty: "default") nearest to `size`,
// from the first folder that has it, its inherited themes searched after it.
std::optional<TCursorImage> LoadCursorImage(const char* theme, const char* name, int size,
                                            const std::vector<std::string>& folders);
