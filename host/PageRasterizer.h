#pragma once

#include <memory>
#include <vector>

#include <Rect.h>
#include <SupportDefs.h>

#include "SpoolFile.h"

class BBitmap;

// Draws a spooled page the way the driver's page rasterizer does, so that a preview shows
// what the printer gets: the union of the pictures' frames sizes a white 32-bit bitmap at
// 360 dpi, and every picture is replayed with its origin at the bitmap's, scaled from 1/72
// inch to dots.
class PageRasterizer
{
public:
    static constexpr float kScale = 5;

    // The page bitmap's bounds; B_BAD_DATA for a page larger than any bitmap can be. A
    // page without pictures is a blank sheet of a single dot.
    static status_t PageBounds(const std::vector<SpoolFile::Picture>& pictures, BRect* bounds);
    static status_t Rasterize(const std::vector<SpoolFile::Picture>& pictures,
                              std::unique_ptr<BBitmap>* page);
};
