#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The component layer depends on nothing below it: in ui/ only the C++ standard library (and
# the processor's intrinsics), never a window system's, a library's or the system's headers,
# nor the platform. The entry point alone picks the platform.
set -euo pipefail
cd "$1"
status=0
if found=$(grep -rnE '#include[[:space:]]*(<[^>]*\.h>|"platform/)' ui | grep -vE '<(emmintrin|immintrin)\.h>'); then
  echo "ui/ includes what lies below it:"; echo "$found"; status=1
fi
if found=$(grep -rlE 'Open(Wayland|X11)Platform' --include='*.cpp' app field panel ui platform | grep -vE '^(app/main|platform/wayland/wayland_platform|platform/x11/x11_platform)\.cpp$'); then
  echo "only app/main.cpp picks the platform, but so do:"; echo "$found"; status=1
fi
exit $status
