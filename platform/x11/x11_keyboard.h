// SPDX-License-Identifier: MIT
// The keyboard as the X server describes it now: its keys' names (XKB's) and the
// modifiers that Alt and Num Lock set.
#pragma once

#include <X11/Xlib.h>

#include "platform/x11/x11_events.h"

TX11Keyboard ReadX11Keyboard(Display* d);
