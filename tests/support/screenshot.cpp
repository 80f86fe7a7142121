// SPDX-License-Identifier: MIT
// Makes the README's picture: Spots in a private X server with a few spots, one of them
// drawn with the red channel off. Usage: screenshot SPOTS_PROGRAM OUT.png
#include <cstdio>
#include <string>

#include "x_session.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s SPOTS_PROGRAM OUT.png\n", argv[0]);
    return 2;
  }
  XSession x(960, 540);
  if (!x.Ok()) {
    std::fprintf(stderr, "screenshot: cannot start Xvfb\n");
    return 1;
  }
  ChildProcess spots({argv[1]}, {x.EnvDisplay()});
  if (!x.WaitForPixel(0, 2, 0xFFFFFF, 10000)) {
    std::fprintf(stderr, "screenshot: Spots did not show its window\n");
    return 1;
  }
  auto click = [&](int px, int py) {
    x.Xdotool("mousemove " + std::to_string(px) + " " + std::to_string(py) + " click --delay 0 1");
  };
  click(200, 200);
  click(450, 330);
  x.Xdotool("key --delay 0 1");
  click(720, 190);
  x.Xdotool("key --delay 0 3");
  click(700, 420);
  if (!x.WaitForPixel(700, 420, 0x00FF00)) {
    std::fprintf(stderr, "screenshot: the last spot did not appear\n");
    return 1;
  }
  if (!x.SavePng(argv[2])) {
    std::fprintf(stderr, "screenshot: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
