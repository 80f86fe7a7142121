// SPDX-License-Identifier: MIT
// A field of a process's /proc status, for the benchmarks' counters.
#pragma once

#include <sys/types.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

// The number after `field` ("VmHWM:", "RssShmem:", "Threads:"), in kB where it is a size;
// -1 where the process or the field is not there.
inline long ProcStatusField(pid_t pid, const char* field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with(field)) return std::strtol(line.c_str() + std::strlen(field), nullptr, 10);
  return -1;
}
