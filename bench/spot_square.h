/* SPDX-License-Identifier: MIT */
/* The spot of the yardstick programs, computed once as a square of greys: 255 at the centre,
 * fading ring by ring to nothing at the radius; and how they give a picture its pages. C, so
 * that the floors are C programs, as the limit a user's machine allows; C++ includes it too. */
#ifndef SPOTS_BENCH_SPOT_SQUARE_H
#define SPOTS_BENCH_SPOT_SQUARE_H

#include <stddef.h>
#include <stdint.h>
#include <sys/mman.h>
#include <unistd.h>

enum { kSpotRadius = 100, kSpotSide = 2 * kSpotRadius + 1 };

/* Fills `square`, kSpotSide by kSpotSide pixels. */
static inline void SpotSquare(uint32_t* square) {
  for (int y = 0; y < kSpotSide; ++y)
    for (int x = 0; x < kSpotSide; ++x) {
      const int dx = x - kSpotRadius, dy = y - kSpotRadius;
      int ring = 0;
      while ((ring + 1) * (ring + 1) <= dx * dx + dy * dy) ++ring;
      uint32_t grey = 0;
      if (ring < kSpotRadius) grey = 255u * (uint32_t)(kSpotRadius - ring) / kSpotRadius;
      square[y * kSpotSide + x] = grey << 16 | grey << 8 | grey;
    }
}

/* The box of the picture that a spot centred at (cx, cy) covers; empty where it lies off it. */
typedef struct SpotBox {
  int left, top, right, bottom;
} SpotBox;

static inline int SpotBoxEmpty(SpotBox b) {
  return b.left >= b.right || b.top >= b.bottom;
}

/* Draws the spot's lit pixels into a picture of 32-bit pixels, `pitch` bytes a row, clipped to
 * it; returns the box it covers. */
static inline SpotBox DrawSpotSquare(const uint32_t* spot, char* pixels, int pitch, int width,
                                     int height, int cx, int cy) {
  SpotBox box = {cx - kSpotRadius, cy - kSpotRadius, cx + kSpotRadius + 1, cy + kSpotRadius + 1};
  if (box.left < 0) box.left = 0;
  if (box.top < 0) box.top = 0;
  if (box.right > width) box.right = width;
  if (box.bottom > height) box.bottom = height;
  if (SpotBoxEmpty(box)) return box;
  for (int y = box.top; y < box.bottom; ++y) {
    uint32_t* row = (uint32_t*)(pixels + (ptrdiff_t)y * pitch);
    const uint32_t* from = spot + (y - cy + kSpotRadius) * kSpotSide;
    for (int x = box.left; x < box.right; ++x) {
      const uint32_t grey = from[x - cx + kSpotRadius];
      if (grey != 0) row[x] = grey;
    }
  }
  return box;
}

/* Gives [at, at + bytes) its pages, writable, without changing what it holds: by the kernel
 * where it can (Linux 5.14), else by a store to each page that no compiler may drop. */
static inline void GivePages(void* at, size_t bytes) {
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif
  if (madvise(at, bytes, MADV_POPULATE_WRITE) == 0) return;
  const size_t page = (size_t)sysconf(_SC_PAGESIZE);
  volatile char* p = (volatile char*)at;
  for (size_t i = 0; i < bytes; i += page) p[i] = p[i];
}

#endif
