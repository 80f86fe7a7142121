// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "platform/linux/memory_pages.h"

namespace {

const std::size_t kPage = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));

// Fresh anonymous memory, as a window's new picture is; or fresh shared memory, as it is
// on an X display.
struct FreshPages {
  explicit FreshPages(std::size_t pages, bool shared = false) : bytes(pages * kPage) {
    if (shared) {
      const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
      void* p = id < 0 ? reinterpret_cast<void*>(-1) : shmat(id, nullptr, 0);
      if (id >= 0) shmctl(id, IPC_RMID, nullptr);  // freed at the detach
      base = p == reinterpret_cast<void*>(-1) ? nullptr : static_cast<char*>(p);
      shm = true;
      return;
    }
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    base = p == MAP_FAILED ? nullptr : static_cast<char*>(p);
  }
  ~FreshPages() {
    if (base != nullptr && shm) shmdt(base);
    if (base != nullptr && !shm) munmap(base, bytes);
  }
  std::size_t bytes;
  char* base = nullptr;
  bool shm = false;
};

// Which of the block's pages are in memory, as the kernel says.
std::vector<bool> Resident(const char* base, std::size_t pages) {
  std::vector<unsigned char> in(pages);
  if (mincore(const_cast<char*>(base), pages * kPage, in.data()) != 0) return {};
  std::vector<bool> resident;
  for (unsigned char page : in) resident.push_back((page & 1) != 0);
  return resident;
}

TEST(MemoryPages, MadeResidentMemoryIsAllTouchedAndKeepsWhatItHeld) {
  for (const bool shared : {false, true}) {
    SCOPED_TRACE(shared ? "shared memory" : "anonymous memory");
    FreshPages memory(8, shared);
    ASSERT_NE(memory.base, nullptr);
    memory.base[2 * kPage + 9] = 42;
    // From inside the first page into the seventh: all of those pages, none after.
    if (!MakeResident(memory.base + 100, 6 * kPage)) GTEST_SKIP() << "a kernel before 5.14";
    EXPECT_EQ(Resident(memory.base, 8),
              (std::vector<bool>{true, true, true, true, true, true, true, false}));
    for (std::size_t i = 0; i < memory.bytes; ++i)
      ASSERT_EQ(memory.base[i], i == 2 * kPage + 9 ? 42 : 0) << "byte " << i;
    EXPECT_TRUE(MakeResident(memory.base, 0));
  }
}

// The pages of memory starting `offset` bytes into a page that hold a byte of the pixels
// (x, y) for x in `columns` and y below `rows`, rows `pitch` bytes apart.
std::set<std::size_t> PagesOf(const std::vector<int>& columns, int rows, int pitch, int pixel_bytes,
                              std::size_t offset) {
  std::set<std::size_t> pages;
  for (int y = 0; y < rows; ++y)
    for (int x : columns) {
      const std::size_t first = offset +
                                static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch) +
                                static_cast<std::size_t>(x) * static_cast<std::size_t>(pixel_bytes);
      pages.insert(first / kPage);
      pages.insert((first + static_cast<std::size_t>(pixel_bytes) - 1) / kPage);
    }
  return pages;
}

TEST(MemoryPages, ColumnsOnEveryPageHoldAPixelOfEveryPageOfTheImage) {
  const int page_pixels = static_cast<int>(kPage / 4);
  struct Case {
    const char* name;
    int width, pixel_bytes, pitch;
    std::size_t offset;
  };
  const Case cases[] = {
      {"a 1920-pixel row, not a whole number of pages", 1920, 4, 1920 * 4, 0},
      {"rows shorter than a page", 300, 4, 1200, 3000},
      {"a page a row", page_pixels, 4, page_pixels * 4, 0},
      {"a pixel more than a page a row", page_pixels + 1, 4, (page_pixels + 1) * 4, 17},
      {"rows padded past a page", 1500, 4, 1500 * 4 + static_cast<int>(kPage) + 64, 100},
      {"two bytes a pixel", 3000, 2, 6000, 5},
      {"one pixel across two pages", 1, 4, 4, kPage - 2},
      {"the widest X window", 32767, 4, 32767 * 4, 4000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<int> columns = ColumnsOnEveryPage(c.width, c.pixel_bytes);
    ASSERT_FALSE(columns.empty());
    EXPECT_EQ(columns.front(), 0);
    EXPECT_EQ(columns.back(), c.width - 1);
    EXPECT_TRUE(std::is_sorted(columns.begin(), columns.end()));
    // Few: about one a page of a row.
    EXPECT_LE(
        columns.size(),
        static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.pixel_bytes) / kPage + 2);
    std::vector<int> all(static_cast<std::size_t>(c.width));
    for (int x = 0; x < c.width; ++x) all[static_cast<std::size_t>(x)] = x;
    const int rows = 9;
    EXPECT_EQ(PagesOf(columns, rows, c.pitch, c.pixel_bytes, c.offset),
              PagesOf(all, rows, c.pitch, c.pixel_bytes, c.offset));
  }
  EXPECT_TRUE(ColumnsOnEveryPage(0, 4).empty());
}

}  // namespace
