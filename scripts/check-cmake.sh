#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Says in one line where CMake is older than the build presets need (Ubuntu 22.04 has 3.22),
# before CMake fails on them with a page of its own. With --before-install, where CMake is
# not installed yet, checks the version that apt would install, so that no package is
# installed for a build that cannot run.
# SPOTS_CMAKE and SPOTS_APT_CACHE point the commands elsewhere, for the tests.
set -euo pipefail
need=3.25
cmake=${SPOTS_CMAKE:-cmake}
apt_cache=${SPOTS_APT_CACHE:-apt-cache}
older() { [ "$(printf '%s\n%s\n' "$need" "$1" | sort -V | head -n 1)" != "$need" ]; }
remedy="install CMake $need or later (from Kitware's APT repository, or pip install cmake)"
refuse() { echo "make: $*" >&2; exit 1; }

have=$("$cmake" --version 2>/dev/null | sed -n '1s/^cmake version \([0-9][0-9.]*\).*/\1/p' || true)
if [ -z "$have" ] && [ "${1:-}" = --before-install ]; then
  # "Candidate: 3.22.1-1ubuntu1" (an epoch and the package's revision around the version).
  candidate=$("$apt_cache" policy cmake 2>/dev/null |
              sed -n 's/^ *Candidate: \([0-9]*:\)\{0,1\}\([0-9][0-9.]*\).*/\2/p' | head -n 1 || true)
  [ -n "$candidate" ] || refuse "CMake is not installed, and apt has none to install: $remedy"
  ! older "$candidate" ||
    refuse "the CMake that apt would install, $candidate, is older than $need, which Spots' build presets need: $remedy; nothing was installed"
  exit 0
fi
[ -n "$have" ] || refuse "cmake is not installed; Spots needs CMake $need or later"
! older "$have" || refuse "CMake $have is older than $need, which Spots' build presets need: $remedy"
