#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The program as `make package` builds it, in a scratch folder: position-independent, its
# relocations read-only and bound at start, and with control-flow protection (the CET note)
# in every object, C and C++, and in the program wherever the system's own start files carry
# it (Debian 12's glibc builds them without).
# Usage: package_hardening_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

flags() { (cd "$source_dir" && scripts/package-flags.sh "$1"); }
cmake -S "$source_dir" -B "$scratch" -DCMAKE_BUILD_TYPE=Release -DSPOTS_TESTS=OFF \
  -DCMAKE_C_FLAGS="$(flags c)" -DCMAKE_CXX_FLAGS="$(flags cxx)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(flags ld)" >/dev/null
cmake --build "$scratch" -j "$(nproc)" --target spots >/dev/null
spots=$scratch/spots

readelf -h "$spots" | grep -q 'Type: *DYN' || fail "not position-independent"
readelf -d "$spots" | grep -q 'FLAGS_1.*PIE' || fail "no PIE flag"
readelf -lW "$spots" | grep -q GNU_RELRO || fail "no RELRO segment"
readelf -d "$spots" | grep -Eq 'BIND_NOW|FLAGS_1.* NOW' || fail "not bound at start (BIND_NOW)"

cet() { readelf -n "$1" 2>/dev/null | grep -q 'x86 feature: IBT, SHSTK'; }
objects=0
while read -r o; do
  objects=$((objects + 1))
  cet "$o" || fail "$(basename "$o") lacks the CET note: built without -fcf-protection"
done < <(find "$scratch" -name '*.o')
[ "$objects" -gt 20 ] || fail "only $objects objects found"
[ "$(find "$scratch" -name '*.c.o' | wc -l)" -gt 0 ] || fail "no C objects found"
start_files=$(gcc -print-file-name=Scrt1.o)
if cet "$start_files"; then
  cet "$spots" || fail "the program lacks the CET note"
  echo "PIE, RELRO, BIND_NOW, CET in $objects objects and the program"
else
  echo "PIE, RELRO, BIND_NOW, CET in $objects objects; the system's start files ($start_files) have none, so the program has none"
fi
