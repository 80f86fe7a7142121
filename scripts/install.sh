#!/usr/bin/env bash
# make install / make uninstall: installs Spots under PREFIX (within DESTDIR, when set, for
# staging), and removes everything that the installs there put since the last uninstall,
# the folders they made included. The lists of what was installed live with the installed
# files, in PREFIX/share/spots/: an uninstall needs no build folder, and works from any clone.
# Under sudo, the build is staged as the clone's owner: nothing in the clone becomes root's.
# Usage: scripts/install.sh install BUILD_DIR PREFIX
#        scripts/install.sh uninstall PREFIX
# SPDX-License-Identifier: MIT
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dest=${DESTDIR:-}
action=${1:-}

# The folders read, each on a line, deepest first.
depth_first() { awk -F/ '{ print NF "\t" $0 }' | sort -t "$(printf '\t')" -k1,1nr -k2 | cut -f2- | uniq; }

case "$action" in
  install)
    [ $# -eq 3 ] || { echo "usage: $0 install BUILD_DIR PREFIX" >&2; exit 2; }
    build=$2
    prefix=$3
    lists=$dest$prefix/share/spots
    build=$(cd "$build" && pwd)
    # What is installed, staged apart first (as the clone's owner, whose build it is): its
    # files are then copied in, and the folders that did not exist before are known.
    stage=$(mktemp -d)
    new_folders=$(mktemp)
    new_files=$(mktemp)
    trap 'rm -rf "$stage" "$new_folders" "$new_files"' EXIT
    [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_UID:-}" ] && chown "$SUDO_UID" "$stage"
    "$here/scripts/as-owner.sh" env DESTDIR="$stage" cmake --install "$build" --prefix "$prefix" >/dev/null
    # The tree's folders that are new, and DESTDIR itself (".") where it is.
    {
      (cd "$stage" && find . -mindepth 1 -type d | sed 's|^\.||')
      echo "$prefix/share/spots"
    } | while read -r d; do
      while [ -n "$d" ] && [ "$d" != / ]; do echo "$d"; d=$(dirname "$d"); done
    done | sort -u | while read -r d; do
      [ -e "$dest$d" ] || echo "$d"
    done >"$new_folders"
    if [ -n "$dest" ] && [ ! -e "$dest" ]; then echo . >>"$new_folders"; fi
    (cd "$stage" && find . -type f | sed 's|^\.||') | sort >"$new_files"
    while read -r f; do
      install -D -m "$(stat -c %a "$stage$f")" "$stage$f" "$dest$f"
      echo "-- Installing: $dest$f"
    done <"$new_files"
    mkdir -p "$lists"
    # Added to what installs before put there: one uninstall removes all of it.
    touch "$lists/installed-files.txt" "$lists/installed-folders.txt"
    sort -u "$lists/installed-files.txt" "$new_files" -o "$lists/installed-files.txt"
    sort -u "$lists/installed-folders.txt" "$new_folders" -o "$lists/installed-folders.txt"
    ;;
  uninstall)
    [ $# -eq 2 ] || { echo "usage: $0 uninstall PREFIX" >&2; exit 2; }
    prefix=$2
    lists=$dest$prefix/share/spots
    if [ ! -f "$lists/installed-files.txt" ]; then
      echo "install.sh: nothing of Spots is installed under $dest$prefix"
      exit 0
    fi
    while read -r f; do
      [ -n "$f" ] && [ -e "$dest$f" ] && rm -f -- "$dest$f" && echo "removed $dest$f"
    done <"$lists/installed-files.txt"
    folders=$(depth_first <"$lists/installed-folders.txt")
    rm -f -- "$lists/installed-files.txt" "$lists/installed-folders.txt"
    # Only when empty: what else was put there since stays. DESTDIR itself comes last.
    while read -r d; do
      case "$d" in
        /*) at=$dest$d ;;
        .) at=${dest:-} ;;
        *) continue ;;
      esac
      if [ -n "$at" ] && rmdir -- "$at" 2>/dev/null; then echo "removed $at/"; fi
    done <<<"$folders"
    ;;
  *)
    echo "usage: $0 install BUILD_DIR PREFIX | uninstall PREFIX" >&2
    exit 2
    ;;
esac
