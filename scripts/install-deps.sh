#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages a task needs, and only those that are missing. Waits for
# another package manager at work (a desktop's updater, say) rather than failing at once.
# Usage: scripts/install-deps.sh build|test|bench|fuzz|package|release ...
# What it installs is marked as installed automatically: `sudo apt autoremove` removes it
# again once nothing needs it.
# SPOTS_APT_GET, SPOTS_APT_MARK and SPOTS_APT_LOCK point apt's commands and the lock it
# waits for elsewhere, for the tests.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
apt_get=${SPOTS_APT_GET:-apt-get}
apt_mark=${SPOTS_APT_MARK:-apt-mark}
lock=${SPOTS_APT_LOCK:-/var/lib/dpkg/lock-frontend}
wait_s=120

build=(cmake g++ make pkg-config libx11-dev libx11-xcb-dev libxcb1-dev libxcb-shm0-dev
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

if ! command -v "$apt_get" >/dev/null 2>&1; then
  echo "install-deps: missing packages (${missing[*]}) and no apt-get to install them" >&2
  exit 1
fi
# Before any package is installed: a CMake too old for the build would make them for nothing.
"$here/check-cmake.sh" --before-install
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
# Whether a process holds a lock on the file: dpkg's and apt's (fcntl) or flock's, as the
# kernel lists them.
held() {
  local inode
  inode=$(stat -c %i "$1" 2>/dev/null) || return 1
  awk -v inode="$inode" '{ for (i = 1; i <= NF; ++i) if ($i ~ /^[0-9a-f]+:[0-9a-f]+:[0-9]+$/) {
                             n = split($i, part, ":"); if (part[n] == inode) found = 1 } }
                         END { exit !found }' /proc/locks
}
# apt waits for the lock itself; said here too, as its own word comes only after a while.
if held "$lock"; then
  echo "install-deps: another package manager is at work (it holds $lock); waiting up to $wait_s s for it to finish"
fi
apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive "$apt_get" -o "DPkg::Lock::Timeout=$wait_s")
echo "install-deps: installing ${missing[*]}"
"${apt[@]}" update -qq
"${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
"${sudo[@]}" "$apt_mark" auto "${missing[@]}" >/dev/null
