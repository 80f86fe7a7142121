// SPDX-License-Identifier: MIT
// The window system of this machine, on SDL2: the one part of the program that talks to
// SDL. While it is open, the bell, the pointer and the error display are the desktop's.
#pragma once

#include <memory>

#include "ui/forms.h"

// Throws Exception, saying why, when no window can be opened here.
std::unique_ptr<TWindowSystem> OpenSdlWindowSystem();
