#pragma once

#include "PixelBuffer.h"

// Turns every pixel of a 32-bit page into its gray, near 0.3 red + 0.59 green + 0.11 blue as
// the gray halftoner weighs them, in place, white staying white; a gray page is left as it
// is. A monochrome job that prints with colour inks is separated from these grays, so that
// its colours print as the grays a black-ink job gives them.
void make_page_gray(const PixelBuffer& page);
