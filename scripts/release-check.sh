#!/usr/bin/env bash
# make release-check: builds the Debian package from two clones of the last commit in two
# different folders, checks that the two are equal byte for byte, that lintian finds
# nothing in it, at any level (errors, warnings, information, pedantic), and that
# hardening-check finds every protection in the program.
# SPDX-License-Identifier: MIT
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

debs=()
for folder in one/spots two/another-name; do
  git clone -q "$root" "$scratch/$folder"
  if ! make -C "$scratch/$folder" --no-print-directory package >"$scratch/build.log" 2>&1; then
    tail -30 "$scratch/build.log"
    echo "release-check: the package did not build in $folder" >&2
    exit 1
  fi
  debs+=("$(ls "$scratch/$folder"/build/spots_*.deb)")
done
if ! cmp -s "${debs[0]}" "${debs[1]}"; then
  echo "release-check: two builds from two folders differ: ${debs[*]}" >&2
  exit 1
fi
echo "release-check: two builds in two folders are equal ($(sha256sum "${debs[0]}" | cut -c1-16)…)"

tags=$(lintian --info --display-info --pedantic "${debs[0]}" 2>&1 | grep -E '^[EWIPXO]: ' || true)
if [ -n "$tags" ]; then
  echo "$tags"
  echo "release-check: lintian is not clean" >&2
  exit 1
fi
echo "release-check: lintian finds nothing in $(basename "${debs[0]}")"

root_dir=$scratch/unpacked
dpkg -x "${debs[0]}" "$root_dir"
# Control-flow marks need every object linked to have them: Debian 12's own start-up files
# (Scrt1.o, crti.o, crtn.o) have none, so no program built there has the mark. "unknown" for
# stack clash means no function's frame is large enough for the probing loop it looks for.
skip=()
scrt1=$(gcc -print-file-name=Scrt1.o)
readelf -n "$scrt1" 2>/dev/null | grep -q 'x86 feature: IBT, SHSTK' || skip=(--nocfprotection)
report=$(hardening-check "${skip[@]}" "$root_dir/usr/bin/spots" || true)
echo "$report"
if echo "$report" | grep -E ': no' | grep -qv 'Control flow integrity' ||
   { [ ${#skip[@]} -eq 0 ] && echo "$report" | grep -q 'Control flow integrity: no'; }; then
  echo "release-check: the program lacks a protection" >&2
  exit 1
fi
[ ${#skip[@]} -eq 0 ] || echo "release-check: control-flow marks are out of reach here: $scrt1 has none"
echo "release-check: hardening-check finds every protection within reach"
