#!/usr/bin/env bash
# Installs the Debian packages a task needs, and only those that are missing.
# Usage: scripts/install-deps.sh build|test|bench|fuzz ...
set -euo pipefail

build=(cmake g++ make pkg-config libsdl2-dev libx11-dev libxinerama-dev zlib1g-dev)
test=(googletest libgtest-dev zlib1g-dev libxtst-dev xvfb xdotool x11-xserver-utils x11-utils xauth xserver-xephyr openbox desktop-file-utils dpkg-dev file)
bench=(libbenchmark-dev zlib1g-dev libxtst-dev xvfb)
fuzz=(clang libclang-rt-14-dev)

wanted=("${build[@]}")
for task in "$@"; do
  case "$task" in
    build) ;;
    test) wanted+=("${test[@]}") ;;
    bench) wanted+=("${bench[@]}") ;;
    fuzz) wanted+=("${fuzz[@]}") ;;
    *) echo "install-deps: unknown task '$task' (build, test, bench or fuzz)" >&2; exit 2 ;;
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
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "install-deps: installing ${missing[*]}"
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
