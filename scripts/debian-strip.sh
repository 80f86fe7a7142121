#!/bin/sh
# Strips as Debian's packages are stripped: the symbols, and the compiler's notes too.
# SPDX-License-Identifier: MIT
exec strip --remove-section=.comment --remove-section=.note --strip-unneeded "$@"
