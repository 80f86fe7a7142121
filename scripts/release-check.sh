#!/usr/bin/env bash
# make release-check: builds the Debian package from two clones of the last commit in two
# different folders, checks that the two are equal byte for byte, and that lintian finds
# nothing in it, at any level (errors, warnings, information, pedantic).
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
