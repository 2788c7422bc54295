#pragma once

#include <vector>

// The printer's icon as PNG bytes, drawn for the given edge length in pixels: a desk
// ink-jet printer with a sheet in its feeder.
std::vector<unsigned char> printer_icon_png(int size);
