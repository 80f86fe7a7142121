#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the build into a scratch folder, and its Debian package into a scratch root,
# and checks that each holds the program, the desktop entry, the icons and the man page.
# Usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

files=(bin/spots share/applications/spots.desktop share/metainfo/spots.metainfo.xml
       share/icons/hicolor/scalable/apps/spots.svg
       share/icons/hicolor/48x48/apps/spots.png share/icons/hicolor/64x64/apps/spots.png
       share/man/man6/spots.6.gz share/doc/spots/copyright share/doc/spots/changelog.gz)

cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
for f in "${files[@]}"; do [ -s "$scratch/prefix/$f" ] || fail "cmake --install left out $f"; done
[ -x "$scratch/prefix/bin/spots" ] || fail "bin/spots is not executable"
# grep reads each output to its end: grep -q would stop at the first match, and under
# pipefail the writer's SIGPIPE would then count as a failure.
head -c 8 "$scratch/prefix/share/icons/hicolor/64x64/apps/spots.png" | od -An -c | grep 'P   N   G' >/dev/null \
  || fail "the 64x64 icon is no PNG"
zcat "$scratch/prefix/share/man/man6/spots.6.gz" | grep '^\.TH SPOTS 6 .*Spots [0-9]' >/dev/null \
  || fail "the man page has no version"

# make install and make uninstall: exactly what was put there goes, the folders made included,
# under a prefix that exists and one that does not, and staged through DESTDIR.
mkdir -p "$scratch/kept/share"
touch "$scratch/kept/share/other"
here=$(dirname "$0")/..
for way in "kept" "new/deeper" "staged"; do
  prefix=$scratch/$way dest=
  [ "$way" = staged ] && { prefix=/usr/local; dest=$scratch/stage; }
  DESTDIR=$dest "$here/scripts/install.sh" install "$build" "$prefix" >/dev/null
  [ -x "$dest$prefix/bin/spots" ] || fail "make install ($way) left out bin/spots"
  DESTDIR=$dest "$here/scripts/install.sh" uninstall "$build" "$prefix" >/dev/null
done
[ "$(find "$scratch/kept" | sort | tr '\n' ' ')" = "$scratch/kept $scratch/kept/share $scratch/kept/share/other " ] \
  || fail "make uninstall did not leave an existing prefix as it was: $(find "$scratch/kept")"
[ ! -e "$scratch/new" ] || fail "make uninstall left folders it made: $(find "$scratch/new")"
[ ! -e "$scratch/stage" ] || fail "make uninstall left the staging folders: $(find "$scratch/stage")"

(cd "$scratch" && cpack --config "$build/CPackConfig.cmake" -B "$scratch/package" >/dev/null)
deb=$(ls "$scratch"/package/spots_*.deb)
version=$(sed -n 's/^project(spots VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../CMakeLists.txt")
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version is not $version"
for runtime in libwayland-client0 libxkbcommon0 libx11-6 libcanberra0; do
  dpkg-deb -f "$deb" Depends | grep "$runtime" >/dev/null || fail "Depends lacks $runtime"
done
for gone in libsdl2 libgl1 libegl; do
  if dpkg-deb -f "$deb" Depends | grep "$gone" >/dev/null; then fail "Depends names $gone"; fi
done
dpkg-deb -f "$deb" Recommends | grep sound-theme-freedesktop >/dev/null \
  || fail "Recommends lacks sound-theme-freedesktop"
dpkg-deb -f "$deb" Description | grep . >/dev/null || fail "no description"
dpkg -x "$deb" "$scratch/root"
for f in "${files[@]}"; do [ -s "$scratch/root/usr/$f" ] || fail "the package lacks /usr/$f"; done
echo "installed and packaged: ${#files[@]} files; Depends: $(dpkg-deb -f "$deb" Depends)"
