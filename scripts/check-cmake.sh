#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Says in one line where CMake is older than the build presets need (Ubuntu 22.04 has 3.22),
# before CMake fails on them with a page of its own.
set -euo pipefail
need=3.25
have=$(cmake --version 2>/dev/null | sed -n '1s/^cmake version \([0-9][0-9.]*\).*/\1/p')
if [ -z "$have" ]; then
  echo "make: cmake is not installed; Spots needs CMake $need or later" >&2
  exit 1
fi
if [ "$(printf '%s\n%s\n' "$need" "$have" | sort -V | head -n 1)" != "$need" ]; then
  echo "make: CMake $have is older than $need, which Spots' build presets need: install CMake $need or later (from Kitware's APT repository, or pip install cmake)" >&2
  exit 1
fi
