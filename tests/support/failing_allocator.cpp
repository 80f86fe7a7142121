// SPDX-License-Identifier: MIT
// Preloaded into a program (LD_PRELOAD) for tests of a lack of memory that does not pass:
// from the Nth call on (SPOTS_FAIL_ALLOCATIONS_FROM=N), every malloc, calloc, realloc and
// aligned allocation fails. Where the first failing call came from is written to the file
// SPOTS_FAIL_ALLOCATIONS_REPORT names: "own <function>" when the program's own code made it,
// else "library <file> <function>".
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/auxv.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
}

namespace {

std::atomic<long> calls{0};
std::atomic<bool> reported{false};

long FailFrom() {
  static const long from = [] {
    const char* value = std::getenv("SPOTS_FAIL_ALLOCATIONS_FROM");
    return value != nullptr ? std::atol(value) : -1L;
  }();
  return from;
}

// Whether the object holding `address` is one whose allocations stand for their caller's.
bool PassesOn(const char* file) {
  for (const char* name :
       {"libc.so", "libstdc++.so", "libgcc_s.so", "ld-linux", "failing_allocator"})
    if (std::strstr(file, name) != nullptr) return true;
  return false;
}

void Write(int fd, const char* text) {
  if (text != nullptr) [[maybe_unused]]
    auto n = write(fd, text, std::strlen(text));
}

void Report() {
  if (reported.exchange(true)) return;
  const char* path = std::getenv("SPOTS_FAIL_ALLOCATIONS_REPORT");
  if (path == nullptr) return;
  void* frames[64];
  const int n = backtrace(frames, 64);
  Dl_info program{};
  dladdr(reinterpret_cast<void*>(getauxval(AT_PHDR)), &program);
  const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  for (int i = 1; i < n; ++i) {
    Dl_info info{};
    if (dladdr(frames[i], &info) == 0 || info.dli_fname == nullptr || PassesOn(info.dli_fname))
      continue;
    if (info.dli_fbase == program.dli_fbase) {
      Write(fd, "own ");
    } else {
      Write(fd, "library ");
      Write(fd, info.dli_fname);
      Write(fd, " ");
    }
    Write(fd, info.dli_sname != nullptr ? info.dli_sname : "?");
    break;
  }
  Write(fd, "\n");
  close(fd);
}

bool Fails() {
  const long from = FailFrom();
  if (from < 0 || ++calls < from) return false;
  Report();
  errno = ENOMEM;
  return true;
}

// backtrace loads what it needs at its first call, which must not be the failing one.
[[gnu::constructor]] void Prepare() {
  void* frame[1];
  backtrace(frame, 1);
}

}  // namespace

extern "C" {

void* malloc(std::size_t n) {
  return Fails() ? nullptr : __libc_malloc(n);
}
void* calloc(std::size_t count, std::size_t n) {
  return Fails() ? nullptr : __libc_calloc(count, n);
}
void* realloc(void* p, std::size_t n) {
  return Fails() ? nullptr : __libc_realloc(p, n);
}
void* memalign(std::size_t alignment, std::size_t n) {
  return Fails() ? nullptr : __libc_memalign(alignment, n);
}
void* aligned_alloc(std::size_t alignment, std::size_t n) {
  return Fails() ? nullptr : __libc_memalign(alignment, n);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t n) {
  if (Fails()) return ENOMEM;
  void* p = __libc_memalign(alignment, n);
  if (p == nullptr) return ENOMEM;
  *out = p;
  return 0;
}
}
