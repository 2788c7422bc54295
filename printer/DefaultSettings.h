#pragma once

#include <Rect.h>
#include <SupportDefs.h>

#include "catalog/ModelFiles.h"

class BMessage;

// The settings page setup and job setup give every printer. Each key is set over a field of
// its name and type that is there already, or added: "xres" and "yres" (int64, 360),
// "orientation" (int32, 1), "paper_rect" and "printable_rect" (rectangles of the US Letter
// sheet in 1/72 inch), "scaling" (float, 72); "copies" (int32, 1), "first_page" (int32, 1)
// and "last_page" (int32, 65535).

// The resolution the page setup gives, in dots per inch: the BJC printers'.
inline constexpr int32 kDefaultDotsPerInch = int32(kBJCResolution);
// The sheet the page setup gives, all of it printable: US Letter, in 1/72 inch.
inline constexpr BRect kDefaultPaperRect(0, 0, 612, 792);

void set_default_page_settings(BMessage* settings);
void set_default_job_settings(BMessage* settings);
