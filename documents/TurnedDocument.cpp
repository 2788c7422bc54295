/*
 * Serves a landscape document as upright sheets. DrawPage has the wrapped document render a page
 * to pixels, turns them into a second bitmap and draws that over the paper. The page count comes
 * from the wrapped document, the page size from fPaper.
 */
#include "TurnedDocument.h"

#include <cstring>
#include <new>

#include <Bitmap.h>
#include <View.h>

#include "pipeline/PageRasterizer.h"

namespace
{

// The pixels of a B_RGB32 bitmap turned a quarter anticlockwise: its left column becomes
// the bottom row, its top row the left column.
std::unique_ptr<BBitmap> turned(const BBitmap& page)
{
    // A BRect's width is the distance from its first pixel to its last, hence the 1 added.
    const int32 columns = int32(page.Bounds().Width()) + 1;
    const int32 rows = int32(page.Bounds().Height()) + 1;
    std::unique_ptr<BBitmap> result(
        new (std::nothrow) BBitmap(BRect(0, 0, float(rows - 1), float(columns - 1)), 0, B_RGB32));
    if (!result || result->InitCheck() != B_OK)
        return nullptr;
    const auto* source = static_cast<const uint8*>(page.Bits());
    auto* target = static_cast<uint8*>(result->Bits());
    const int32 sourceStride = page.BytesPerRow();
    const int32 targetStride = result->BytesPerRow();
    for (int32 y = 0; y < rows; y++) {
        const uint8* from = source + size_t(y) * sourceStride;
        // With 3 columns and 2 rows, the pixel at x 0, y 0 goes to row 2, column 0, and the one at
        // x 2, y 0 to row 0, column 0.
        for (int32 x = 0; x < columns; x++)
            memcpy(target + size_t(columns - 1 - x) * targetStride + size_t(y) * 4, from + x * 4,
                   4);
    }
    return result;
}

} // namespace

TurnedDocument::TurnedDocument(std::unique_ptr<Document> across, BRect paper, uint32 dotsPerInch)
    : fAcross(std::move(across)), fPaper(paper), fDotsPerInch(dotsPerInch)
{
}

int32 TurnedDocument::CountPages() const
{
    return fAcross->CountPages();
}

BRect TurnedDocument::PageRect(int32) const
{
    return fPaper;
}

status_t TurnedDocument::DrawPage(int32 index, BView* view)
{
    std::unique_ptr<BBitmap> across;
    if (status_t status = fAcross->RasterizePage(index, fDotsPerInch, &across); status != B_OK)
        return status;
    std::unique_ptr<BBitmap> upright = turned(*across);
    // Frees the first full-resolution bitmap before the second is drawn.
    across.reset();
    if (!upright)
        return B_NO_MEMORY;
    // One pixel to one dot at the driver's scale, from the sheet's corner.
    const float scale = PageRasterizer::ScaleFor(fDotsPerInch);
    const BRect bounds = upright->Bounds();
    // The 1 taken off turns a size back into an inclusive edge: at a scale of 5, 3060 dots cover
    // 612 units, from left to left + 611.
    view->DrawBitmap(upright.get(), bounds,
                     BRect(fPaper.left, fPaper.top, fPaper.left + (bounds.Width() + 1) / scale - 1,
                           fPaper.top + (bounds.Height() + 1) / scale - 1));
    return B_OK;
}
