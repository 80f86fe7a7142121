#!/usr/bin/env bash
# Installs the build into a scratch folder, and its Debian package into a scratch root,
# and checks that each holds the program, the desktop entry, the icons and the man page.
# Usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

files=(bin/spots share/applications/spots.desktop share/icons/hicolor/scalable/apps/spots.svg
       share/icons/hicolor/48x48/apps/spots.png share/icons/hicolor/64x64/apps/spots.png
       share/man/man6/spots.6)

cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
for f in "${files[@]}"; do [ -s "$scratch/prefix/$f" ] || fail "cmake --install left out $f"; done
[ -x "$scratch/prefix/bin/spots" ] || fail "bin/spots is not executable"
head -c 8 "$scratch/prefix/share/icons/hicolor/64x64/apps/spots.png" | od -An -c | grep -q 'P   N   G' \
  || fail "the 64x64 icon is no PNG"
grep -q '^\.TH SPOTS 6 .*Spots [0-9]' "$scratch/prefix/share/man/man6/spots.6" \
  || fail "the man page has no version"

(cd "$scratch" && cpack --config "$build/CPackConfig.cmake" -B "$scratch/package" >/dev/null)
deb=$(ls "$scratch"/package/spots_*.deb)
version=$(sed -n 's/^project(spots VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../CMakeLists.txt")
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version is not $version"
dpkg-deb -f "$deb" Depends | grep -q 'libsdl2-2.0-0' || fail "Depends lacks the SDL2 runtime"
dpkg-deb -f "$deb" Description | grep -q . || fail "no description"
dpkg -x "$deb" "$scratch/root"
for f in "${files[@]}"; do [ -s "$scratch/root/usr/$f" ] || fail "the package lacks /usr/$f"; done
echo "installed and packaged: ${#files[@]} files; Depends: $(dpkg-deb -f "$deb" Depends)"
