// SPDX-License-Identifier: MIT
// A key's name by what the core keyboard map prints on it, for a connection that XKB's names
// are not given to (an untrusted client's, as ssh -X makes, or a server without XKB).
#pragma once

#include <X11/X.h>

#include <array>
#include <span>

// The name XKB gives a key at that place ("AE01", "FK04", "KP1", "LALT"), from the key's
// symbols, column by column: the first that names a key wins, so French's "& 1" key is the
// digit row's first. Letters are named where they stand on a QWERTY keyboard, so that a key
// is the letter it prints. Empty where no column names a key.
std::array<char, 4> KeyNameOfSymbols(std::span<const KeySym> symbols);
