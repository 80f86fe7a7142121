// SPDX-License-Identifier: MIT
// The program's icon: one spot on a black square with rounded corners, transparent outside
// them, as the scalable icon draws it.
#pragma once

#include "ui/image.h"

// Draws the icon of size by size pixels into `image`, which it resizes.
void DrawIcon(TPixelImage& image, int size);
