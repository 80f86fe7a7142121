#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages a task needs, and only those that are missing.
# Usage: scripts/install-deps.sh build|test|bench|fuzz|package|release ...
set -euo pipefail

build=(cmake g++ make pkg-config libx11-dev libx11-xcb-dev libxcb1-dev libxcb-shm0-dev libxext-dev
       libwayland-dev libwayland-bin wayland-protocols libxkbcommon-dev libcanberra-dev libasound2-dev zlib1g-dev)
test=(googletest libgtest-dev zlib1g-dev libxtst-dev xvfb xdotool x11-xserver-utils x11-utils xauth xserver-xephyr openbox weston xwayland x11-xkb-utils xserver-xorg-core xserver-xorg-video-dummy mutter xkb-data sway wtype grim kwin-wayland cage dbus-daemon
      desktop-file-utils appstream dpkg-dev file)
bench=(libbenchmark-dev libsdl2-dev zlib1g-dev libxext-dev libxcb-shm0-dev libxtst-dev xvfb weston xdotool)
fuzz=(clang libclang-rt-14-dev)
package=(dpkg-dev file git)
release=(lintian git devscripts)

wanted=("${build[@]}")
for task in "$@"; do
  case "$task" in
    build) ;;
    test) wanted+=("${test[@]}") ;;
    bench) wanted+=("${bench[@]}") ;;
    fuzz) wanted+=("${fuzz[@]}") ;;
    package) wanted+=("${package[@]}") ;;
    release) wanted+=("${release[@]}") ;;
    *) echo "install-deps: unknown task '$task' (build, test, bench, fuzz, package or release)" >&2; exit 2 ;;
  esac
done

missing=()
for pkg in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if ! command -v apt-get >/dev/null 2>&1; then
  echo "install-deps: missing packages (${missing[*]}) and no apt-get to install them" >&2
  exit 1
fi
# Through sudo when not root, where sudo needs no password or can ask for one.
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1 && { sudo -n true 2>/dev/null || [ -t 0 ]; }; then
    sudo=(sudo)
  else
    echo "install-deps: missing Debian packages: ${missing[*]}" >&2
    echo "install-deps: install them as root (apt-get install ${missing[*]}), then run this again" >&2
    exit 1
  fi
fi
echo "install-deps: installing ${missing[*]}"
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
