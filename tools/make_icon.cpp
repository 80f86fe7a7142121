// SPDX-License-Identifier: MIT
// Draws the program's icon with the program's own spot rendering, as a PNG of the size
// asked for. Usage: make_icon SIZE OUT.png
#include <cstdio>
#include <vector>

#include "field/icon.h"
#include "tools/png.h"
#include "ui/sysutils.h"

int main(int argc, char** argv) {
  int size = 0;
  if (argc != 3 || !TryStrToInt(argv[1], size) || size < 16 || size > 512) {
    std::fprintf(stderr, "usage: %s SIZE OUT.png (SIZE from 16 to 512)\n", argv[0]);
    return 2;
  }
  TPixelImage image;
  DrawIcon(image, size);
  std::vector<std::uint32_t> argb;
  for (int y = 0; y < size; ++y) argb.insert(argb.end(), image.Row(y), image.Row(y) + size);
  if (!WritePng(argv[2], size, size, argb, true)) {
    std::fprintf(stderr, "make_icon: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
