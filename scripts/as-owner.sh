#!/usr/bin/env bash
# Runs a command as the owner of the clone where sudo made this root (sudo make install), so
# that nothing it writes in the clone becomes root's; else runs it as it is.
# Usage: scripts/as-owner.sh COMMAND [ARGUMENT...]
# SPDX-License-Identifier: MIT
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_UID:-}" ] && [ "$SUDO_UID" != 0 ] &&
   [ "$(stat -c %u "$here")" = "$SUDO_UID" ]; then
  exec setpriv --reuid="$SUDO_UID" --regid="${SUDO_GID:-$SUDO_UID}" --init-groups -- "$@"
fi
exec "$@"
