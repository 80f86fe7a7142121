#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What software centres read of Spots: the AppStream metainfo passes appstreamcli's pedantic
# check with no error or warning but those that wait for the project's public domain (its
# id is no reverse-DNS name; AppStream 1.0, of Debian 13, wants a homepage), and names the
# desktop entry, which passes desktop-file-validate.
# Usage: metainfo_test.sh SOURCE_DIR
set -euo pipefail
data=$1/data
desktop-file-validate "$data/spots.desktop"
said=$(appstreamcli validate --no-net --pedantic --no-color "$data/spots.metainfo.xml" 2>&1 || true)
wrong=$(echo "$said" | grep -E '^[EW]: ' | grep -vE 'cid-desktopapp-is-not-rdns|url-homepage-missing' \
  || true)
if [ -n "$wrong" ]; then
  echo "$said"
  echo "FAIL: the metainfo has errors or warnings" >&2
  exit 1
fi
grep -q '<launchable type="desktop-id">spots.desktop</launchable>' "$data/spots.metainfo.xml" \
  || { echo "FAIL: the metainfo does not name spots.desktop" >&2; exit 1; }
echo "metainfo and desktop entry are valid"
