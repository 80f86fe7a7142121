#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The set-up against a package manager at work and an old CMake, with apt, its lock, apt-cache,
# cmake and dpkg-query of the test's own: a lock held by flock for a while is waited for, and
# no package is installed where the CMake to come is too old. Never touches the system's.
# Usage: install_deps_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$(cd "$1" && pwd)
# Without root it would ask sudo for the fake apt: nothing to learn from that.
[ "$(id -u)" -eq 0 ] || { echo "skipped: needs root"; exit 77; }
scratch=$(mktemp -d)
holder=
trap '[ -n "$holder" ] && kill "$holder" 2>/dev/null; rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir "$scratch/bin"
# Every package is missing, so that one is installed.
printf '#!/bin/sh\nexit 1\n' >"$scratch/bin/dpkg-query"
# apt waits for the lock as the real one does with DPkg::Lock::Timeout, and says what it did.
cat >"$scratch/bin/apt-get" <<'APT'
#!/bin/sh
flock -w 120 "$SPOTS_APT_LOCK" true || exit 100
echo "apt-get $*" >>"$SPOTS_APT_CALLS"
APT
printf '#!/bin/sh\necho "apt-mark $*" >>"$SPOTS_APT_CALLS"\n' >"$scratch/bin/apt-mark"
printf '#!/bin/sh\necho "cmake:"\necho "  Installed: (none)"\necho "  Candidate: 3.22.1-1ubuntu1"\n' \
  >"$scratch/bin/apt-cache-old"
chmod +x "$scratch/bin"/*
run() {
  env PATH="$scratch/bin:$PATH" SPOTS_APT_GET="$scratch/bin/apt-get" SPOTS_APT_LOCK="$scratch/lock" \
    SPOTS_APT_MARK="$scratch/bin/apt-mark" \
    SPOTS_APT_CALLS="$scratch/calls" "$@" "$source_dir/scripts/install-deps.sh" build
}

# A lock held for 2 s: waited for, and said so.
touch "$scratch/lock"
flock "$scratch/lock" sleep 2 &
holder=$!
until ! flock -n "$scratch/lock" true 2>/dev/null; do sleep 0.01; done
started=$(date +%s%N)
said=$(run 2>&1) || fail "install-deps failed behind a held lock: $said"
waited_ms=$((($(date +%s%N) - started) / 1000000))
wait "$holder" || true
holder=
echo "$said" | grep -q "another package manager is at work" || fail "did not say that it waits: $said"
[ "$waited_ms" -ge 1000 ] || fail "apt did not wait for the lock ($waited_ms ms)"
grep -q -- "-o DPkg::Lock::Timeout=120 install" "$scratch/calls" || fail "apt not told to wait: $(cat "$scratch/calls")"
grep -q -- "^apt-mark auto cmake " "$scratch/calls" || fail "what it installed is not marked for autoremove: $(cat "$scratch/calls")"

# No lock held: nothing said of one.
rm -f "$scratch/calls"
said=$(run 2>&1) || fail "install-deps failed: $said"
if echo "$said" | grep -q "another package manager"; then fail "spoke of a lock nobody held: $said"; fi

# No CMake yet, and apt's is 3.22: one line, and nothing installed.
rm -f "$scratch/calls"
if said=$(run SPOTS_CMAKE="$scratch/bin/none" SPOTS_APT_CACHE="$scratch/bin/apt-cache-old" 2>&1); then
  fail "install-deps went on with CMake 3.22 to come: $said"
fi
[ "$(echo "$said" | wc -l)" -eq 1 ] || fail "more than one line: $said"
echo "$said" | grep -q "3.22.1, is older than 3.25" || fail "did not name the old CMake: $said"
[ ! -e "$scratch/calls" ] || fail "apt ran before the CMake check: $(cat "$scratch/calls")"
echo "waited $waited_ms ms for a held lock; refused CMake 3.22 before installing"
