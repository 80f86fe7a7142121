// SPDX-License-Identifier: MIT
#include "platform/linux/process.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

namespace {

// Long enough for any file name Linux allows.
char name[256] = "";

void FindName() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  path[n > 0 ? n : 0] = '\0';
  const char* base = std::strrchr(path, '/');
  base = base != nullptr ? base + 1 : path;
  std::size_t length = std::strlen(base);
  // A name like "spots.bin" is the program "spots"; a name like ".spots" has no extension.
  if (const char* dot = std::strrchr(base, '.'); dot != nullptr && dot != base)
    length = static_cast<std::size_t>(dot - base);
  if (length == 0 || length >= sizeof name) {
    base = "spots";
    length = 5;
  }
  std::memcpy(name, base, length);
  name[length] = '\0';
}

}  // namespace

const char* ProgramName() {
  if (name[0] == '\0') FindName();
  return name;
}

void EndOutOfMemory() {
  EndWithError("out of memory");
}

namespace {
// Before the program's other static objects, which may allocate already.
struct OutOfMemoryEnds {
  OutOfMemoryEnds() { std::set_new_handler(EndOutOfMemory); }
} out_of_memory_ends __attribute__((init_priority(101)));
}  // namespace

void WriteErrorLine(const char* line) {
  // One write, so that the line is whole even with other writers on the same stderr.
  char colon[] = ": ", end[] = "\n";
  iovec parts[] = {{const_cast<char*>(ProgramName()), std::strlen(ProgramName())},
                   {colon, 2},
                   {const_cast<char*>(line), std::strlen(line)},
                   {end, 1}};
  [[maybe_unused]] const ssize_t written = writev(STDERR_FILENO, parts, 4);
}

void EndWithError(const char* line) {
  WriteErrorLine(line);
  _exit(1);
}

bool OpenClosedStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number: this one, as those below it are open.
    const int opened = open("/dev/null", O_RDWR);
    if (opened != fd) {
      if (opened >= 0) close(opened);
      return false;
    }
  }
  return true;
}

namespace {
pid_t program = 0;

void InChild() {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The program may have ended between the fork and this.
  if (getppid() != program) _exit(1);
}
}  // namespace

void EndChildrenWithTheProgram() {
  if (program != 0) return;
  program = getpid();
  if (pthread_atfork(nullptr, nullptr, InChild) != 0) EndOutOfMemory();
}
