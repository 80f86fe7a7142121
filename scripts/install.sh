#!/usr/bin/env bash
# make install / make uninstall: installs a build under PREFIX (within DESTDIR, when set, for
# staging), and removes exactly what it put there, the folders it made included.
# Usage: scripts/install.sh install|uninstall BUILD_DIR PREFIX
# SPDX-License-Identifier: MIT
set -euo pipefail
action=$1
build=$(cd "$2" && pwd)
prefix=$3
dest=${DESTDIR:-}
files=$build/installed-files.txt      # the files installed, DESTDIR included
folders=$build/installed-folders.txt  # the folders that did not exist before, deepest first

case "$action" in
  install)
    # What would be installed, staged apart first, to learn which folders are new.
    stage=$(mktemp -d)
    trap 'rm -rf "$stage"' EXIT
    DESTDIR=$stage cmake --install "$build" --prefix "$prefix" >/dev/null
    : >"$folders.new"
    (cd "$stage" && find . -mindepth 1 -type d | sed 's|^\./|/|') | sort -r | while read -r d; do
      [ -e "$dest$d" ] || echo "$dest$d" >>"$folders.new"
    done
    if [ -n "$dest" ] && [ ! -e "$dest" ]; then echo "$dest" >>"$folders.new"; fi
    DESTDIR=$dest cmake --install "$build" --prefix "$prefix"
    # cmake's own manifest leaves DESTDIR out, and ends without a line end.
    { cat "$build/install_manifest.txt"; echo; } | sed '/^$/d' | sed "s|^|$dest|" >"$files"
    mv "$folders.new" "$folders"
    ;;
  uninstall)
    [ -f "$files" ] || { echo "install.sh: nothing installed from $build" >&2; exit 1; }
    while read -r f; do
      [ -n "$f" ] && rm -f -- "$f" && echo "removed $f"
    done <"$files"
    if [ -f "$folders" ]; then
      # Only when empty: what else was put there since stays.
      while read -r d; do
        if [ -n "$d" ] && rmdir -- "$d" 2>/dev/null; then echo "removed $d/"; fi
      done <"$folders"
    fi
    rm -f "$files" "$folders"
    ;;
  *)
    echo "usage: $0 install|uninstall BUILD_DIR PREFIX" >&2
    exit 2
    ;;
esac
