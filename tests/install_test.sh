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

# make install and make uninstall: everything the installs put there goes, the folders they
# made included, after one install or two, under a prefix that exists and one that does not,
# and staged through DESTDIR; the uninstall reads only what the installs left with the
# installed files (so after make clean too, or from another clone), nothing of the build.
mkdir -p "$scratch/kept/share"
touch "$scratch/kept/share/other"
here=$(cd "$(dirname "$0")/.." && pwd)
before() { { find "$1" 2>/dev/null || true; } | sort; }
for way in "kept once" "kept twice" "new/deeper once" "new/deeper twice" "staged once" "staged twice"; do
  place=${way% *} times=${way##* }
  prefix=$scratch/$place dest=
  [ "$place" = staged ] && { prefix=/usr/local; dest=$scratch/staged; }
  tree=$scratch/${place%%/*}
  was=$(before "$tree")
  for _ in $( [ "$times" = twice ] && echo 1 2 || echo 1); do
    DESTDIR=$dest "$here/scripts/install.sh" install "$build" "$prefix" >/dev/null
  done
  [ -x "$dest$prefix/bin/spots" ] || fail "make install ($way) left out bin/spots"
  [ -s "$dest$prefix/share/spots/installed-files.txt" ] || fail "make install ($way) kept no list"
  (cd "$scratch" && DESTDIR=$dest "$here/scripts/install.sh" uninstall "$prefix" >/dev/null)
  [ "$(before "$tree")" = "$was" ] || fail "make uninstall ($way) did not leave the tree as it was: $(before "$tree")"
done
out=$("$here/scripts/install.sh" uninstall "$scratch/none")
[ "$out" = "install.sh: nothing of Spots is installed under $scratch/none" ] || fail "uninstall of nothing said: $out"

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
