// SPDX-License-Identifier: MIT
// Cursor themes of the tests' own: Xcursor files of square images, each filled with its
// size as its colour, its hot spot at a quarter of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

std::string XcursorFile(const std::vector<std::uint32_t>& sizes);
// Writes `text` at `path`, making the folders on its way.
void WriteFile(const std::string& path, const std::string& text);
