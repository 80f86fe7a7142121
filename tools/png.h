// Writes 8-bit RGB pictures as PNG files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// rgb holds width * height pixels as 0x00RRGGBB, row after row. False if the file cannot
// be written.
bool WritePng(const std::string& path, int width, int height,
              const std::vector<std::uint32_t>& rgb);
