// SPDX-License-Identifier: MIT
#include "cursor_fixture.h"

#include <sys/stat.h>

#include <fstream>

namespace {

// Builds Xcursor files in memory, word by word with the lowest byte first, and writes files to
// disk. The table of contents precedes the images, so XcursorFile works out each offset before any
// pixels are laid down.
void Put(std::string& out, std::uint32_t word) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>(word >> (8 * i) & 0xFF);
}

}  // namespace

std::string XcursorFile(const std::vector<std::uint32_t>& sizes) {
  std::string file;
  Put(file, 0x72756358);  // "Xcur"
  Put(file, 16);
  Put(file, 0x10000);
  Put(file, static_cast<std::uint32_t>(sizes.size()));
  // One size, 8: its image starts at 16 + 12 = 28 and takes 36 + 4 * 64 = 292 bytes.
  std::uint32_t at = 16 + 12 * static_cast<std::uint32_t>(sizes.size());
  for (const std::uint32_t s : sizes) {
    Put(file, 0xfffd0002);
    Put(file, s);
    Put(file, at);
    at += 36 + 4 * s * s;
  }
  for (const std::uint32_t s : sizes) {
    for (const std::uint32_t w : {36u, 0xfffd0002u, s, 1u, s, s, s / 4, s / 4, 0u}) Put(file, w);
    for (std::uint32_t i = 0; i < s * s; ++i) Put(file, 0xFF000000 | s);
  }
  return file;
}

void WriteFile(const std::string& path, const std::string& text) {
  // From 1 on, so a leading slash gives no empty name.
  for (std::size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
    mkdir(path.substr(0, at).c_str(), 0755);
  std::ofstream(path, std::ios::binary) << text;
}
