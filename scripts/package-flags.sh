#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The flags a package of Spots is built with: those Debian's own packages get
# (dpkg-buildflags, every hardening feature on), for C and C++ alike, since wayland-scanner's
# code is C. Debian 12's lack the stack-clash and control-flow protections that Debian 13's
# have: added.
# Usage: scripts/package-flags.sh c|cxx|ld
set -euo pipefail
flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
hardening="-fstack-clash-protection -fcf-protection"
case "${1:-}" in
  c) echo "$(flags CFLAGS) $(flags CPPFLAGS) $hardening" ;;
  cxx) echo "$(flags CXXFLAGS) $(flags CPPFLAGS) $hardening" ;;
  ld) flags LDFLAGS ;;
  *) echo "usage: $0 c|cxx|ld" >&2; exit 2 ;;
esac
