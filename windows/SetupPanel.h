#pragma once

#include <Rect.h>

class BBox;

// The panel of the Page Setup and Job Setup windows: a plain box covering bounds, with OK
// (the default button) and Cancel in the bottom-right corner, 8 pixels inside the panel and
// 8 apart, and a separator line across the whole width 8 pixels above them. The buttons send
// 'ok__' and 'cncl' to the window. The caller adds the panel to its window.
BBox* build_setup_panel(BRect bounds);
