// Draws the program's icon with the program's own spot rendering: one spot on black, as
// a 64 by 64 PNG. Usage: make_icon OUT.png
#include <cstdio>
#include <vector>

#include "field/spot.h"
#include "tools/png.h"
#include "ui/canvas.h"
#include "ui/image.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT.png\n", argv[0]);
    return 2;
  }
  constexpr int kSize = 64;
  TPixelImage image(kSize, kSize);
  TCanvas canvas(image);
  PaintSpot(canvas, kSize / 2, kSize / 2, kSize / 2, clWhite);
  std::vector<std::uint32_t> rgb;
  for (int y = 0; y < kSize; ++y) rgb.insert(rgb.end(), image.Row(y), image.Row(y) + kSize);
  if (!WritePng(argv[1], kSize, kSize, rgb)) {
    std::fprintf(stderr, "make_icon: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
