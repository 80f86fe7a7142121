// SPDX-License-Identifier: MIT
// Writes 8-bit RGB pictures, with or without an alpha channel, as PNG files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// pixels holds width * height pixels as 0xAARRGGBB, row after row; the alpha byte is
// written only `with_alpha`. False if the file cannot be written.
bool WritePng(const std::string& path, int width, int height,
              const std::vector<std::uint32_t>& pixels, bool with_alpha = false);
