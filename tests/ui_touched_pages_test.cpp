// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "ui/image.h"
#include "ui/touched_pages.h"

namespace {

// Checks that a scan for touched memory pages finds just the written ones, and that a picture lent
// fresh memory comes out black without its untouched rows being written. Both tests map zeroed
// anonymous pages, write a few chosen places and compare the runs found with the expected ones. In
// the image test a row fills exactly one page, so the runs tell which rows were written.
const std::size_t kPage = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));

// Fresh anonymous memory, as a window's new picture is.
struct FreshPages {
  explicit FreshPages(std::size_t pages) : bytes(pages * kPage) {
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    base = p == MAP_FAILED ? nullptr : static_cast<char*>(p);
  }
  ~FreshPages() {
    if (base != nullptr) munmap(base, bytes);
  }
  std::size_t bytes;
  char* base;
};

using Runs = std::vector<std::pair<std::size_t, std::size_t>>;

// Gathers the runs in the order they are reported, each as its offset from `begin` and its length,
// both in bytes.
Runs TouchedRuns(const void* begin, std::size_t bytes) {
  Runs runs;
  ForEachTouchedRun(begin, bytes, [&](std::size_t at, std::size_t n) { runs.push_back({at, n}); });
  return runs;
}

TEST(TouchedPages, OnlyWrittenPagesAreReportedInRunsClippedToTheBlock) {
  FreshPages memory(12);
  ASSERT_NE(memory.base, nullptr);
  EXPECT_EQ(TouchedRuns(memory.base, memory.bytes), Runs{}) << "fresh memory is all zeros";
  // One byte marks a whole page, wherever it lies: here inside page 3, then the first byte of page
  // 7 and the last of page 8.
  memory.base[3 * kPage + 5] = 1;
  memory.base[7 * kPage] = 1;
  memory.base[8 * kPage + kPage - 1] = 1;
  EXPECT_EQ(TouchedRuns(memory.base, memory.bytes),
            (Runs{{3 * kPage, kPage}, {7 * kPage, 2 * kPage}}))
      << "neighbouring pages in one run";
  // The block runs from byte 100 of page 3 to byte 100 of page 4, which is untouched, so only the
  // first kPage - 100 bytes count.
  EXPECT_EQ(TouchedRuns(memory.base + 3 * kPage + 100, kPage), (Runs{{0, kPage - 100}}))
      << "a block that starts and ends inside pages";
  EXPECT_EQ(TouchedRuns(memory.base + 8 * kPage + 10, 20), (Runs{{0, 20}})) << "inside one page";
  EXPECT_EQ(TouchedRuns(memory.base, 0), Runs{});
}

TEST(PixelImage, LentFreshMemoryIsBlackWithoutBeingWritten) {
  // A 1024-pixel-wide picture: one page a row where pages are 4 KB.
  const int width = static_cast<int>(kPage / sizeof(TPixel)), height = 8;
  FreshPages memory(static_cast<std::size_t>(height) + 1);
  ASSERT_NE(memory.base, nullptr);
  auto* pixels = reinterpret_cast<TPixel*>(memory.base);
  pixels[5 * width + 7] = 0x123456;  // a row that was written before it was lent
  TPixelImage image(2, 2);
  image.Row(1)[1] = PixelFromColor(clRed);
  image.Lend(pixels, width, height, width, true);
  EXPECT_EQ(pixels[1 * width + 1], PixelFromColor(clRed)) << "the content is kept";
  EXPECT_EQ(ColorFromPixel(pixels[5 * width + 7]), clBlack) << "a written row is blacked";
  // Rows 0 and 1 hold the old 2 by 2 content, hence two pages from offset 0.
  EXPECT_EQ(TouchedRuns(pixels, kPage * static_cast<std::size_t>(height)),
            (Runs{{0, 2 * kPage}, {5 * kPage, kPage}}))
      << "only the rows of the content and the written row were touched";
  // Column 1 is left out, since row 1 is red there.
  for (int y = 0; y < height; ++y)
    for (int x : {0, 3, width - 1})
      EXPECT_EQ(ColorFromPixel(pixels[y * width + x]), clBlack) << x << "," << y;
}

}  // namespace
