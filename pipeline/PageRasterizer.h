#pragma once

#include <memory>

#include <Rect.h>
#include <SupportDefs.h>

#include "PixelBuffer.h"

class BBitmap;
class PageRecord;
class ToneCurve;

// Draws a page record into a new 32-bit page bitmap: the union of the pictures' rectangles,
// scaled from 1/72 inch to pixels, sizes a white bitmap, and every picture is replayed with
// its origin at the bitmap's origin, later ones over earlier ones.
class PageRasterizer
{
public:
    // Pixels per unit of the pictures, 1/72 inch, at that many dots per inch.
    static float ScaleFor(uint32 dotsPerInch);

    // The page bitmap's bounds for the union of the pictures' rectangles: only its size
    // counts. A page without pictures is a blank sheet with no rows to print. B_BAD_DATA for
    // a page larger than any bitmap can be.
    static status_t PageBounds(BRect frame, float scale, BRect* bounds);

    // B_BAD_DATA for a page too large or a picture whose pixel data turns out damaged as it
    // is drawn, B_NO_MEMORY when its bitmap cannot be had.
    static status_t Rasterize(const PageRecord& record, float scale,
                              std::unique_ptr<BBitmap>* page);

    // The page drawn at yres and widened to twice as many columns when xres is twice yres
    // (720 x 360 dpi): every pixel is doubled across, so that the halftoner places dots on
    // the finer grid. Any other xres is drawn at xres both ways. The tone curve, when one
    // is given, is applied as the page is widened, in the same pass.
    static status_t Rasterize(const PageRecord& record, uint32 xres, uint32 yres,
                              const ToneCurve* tone, std::unique_ptr<BBitmap>* page);

    // The widening of a 720 x 360 dpi page, for a page drawn at 360 dpi elsewhere: B_BAD_DATA
    // for a page too wide for a bitmap, B_NO_MEMORY when the wide bitmap cannot be had.
    static status_t Widen(const BBitmap& narrow, const ToneCurve* tone,
                          std::unique_ptr<BBitmap>* wide);
};

// The bitmap's pixels as the raster passes see them: W and H are its bounds' width and height
// rounded up.
PixelBuffer pixels_of(const BBitmap& bitmap);
