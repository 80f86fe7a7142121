// SPDX-License-Identifier: MIT
#include "tools/png.h"

#include <zlib.h>

#include <fstream>

namespace {

// Packs pixels into filter-prefixed rows, deflates them in one go with zlib and writes the PNG
// signature and three chunks. WritePng drives this, and Chunk frames each payload using Be32 for
// the big-endian numbers. The chunks must go out in the order header, data, end.
void Be32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
}

// The length counts the data alone, while the CRC covers type and data, so it starts past the 4
// length bytes.
void Chunk(std::ofstream& file, const char* type, const std::vector<std::uint8_t>& data) {
  std::vector<std::uint8_t> out;
  Be32(out, static_cast<std::uint32_t>(data.size()));
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  Be32(out,
       static_cast<std::uint32_t>(crc32(0, out.data() + 4, static_cast<uInt>(out.size() - 4))));
  file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
}

}  // namespace

bool WritePng(const std::string& path, int width, int height,
              const std::vector<std::uint32_t>& pixels, bool with_alpha) {
  // Binary mode keeps the signature's line-ending bytes untranslated.
  std::ofstream file(path, std::ios::binary);
  if (!file) return false;
  file.write("\x89PNG\r\n\x1a\n", 8);
  std::vector<std::uint8_t> header;
  Be32(header, static_cast<std::uint32_t>(width));
  Be32(header, static_cast<std::uint32_t>(height));
  // 8 bits, RGB or RGBA, deflate, no filter, no interlace
  header.insert(header.end(), {8, static_cast<std::uint8_t>(with_alpha ? 6 : 2), 0, 0, 0});
  Chunk(file, "IHDR", header);

  std::vector<std::uint8_t> raw;  // each row: filter byte 0, then RGB or RGBA
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);
    for (int x = 0; x < width; ++x) {
      // Widening y first keeps the index from overflowing int.
      const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
      // 0x80102030 gives bytes 10 20 30, then 80 if alpha is kept.
      raw.insert(raw.end(), {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                             static_cast<std::uint8_t>(p)});
      if (with_alpha) raw.push_back(static_cast<std::uint8_t>(p >> 24));
    }
  }
  // Goes in as the buffer's capacity and comes back as the compressed length, to which z is then
  // cut.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<std::uint8_t> z(size);
  if (compress2(z.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK)
    return false;
  z.resize(size);
  Chunk(file, "IDAT", z);
  Chunk(file, "IEND", {});
  return static_cast<bool>(file);
}
