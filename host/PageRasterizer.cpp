/*
 * Replays the pictures of a spooled page into one bitmap. Rasterize takes the size from
 * PageBounds, fills the bitmap with white and draws the pictures in their order through a single
 * view attached to it. *page is set only on success.
 */
#include "PageRasterizer.h"

#include <cmath>
#include <cstring>

#include <Bitmap.h>
#include <Region.h>
#include <View.h>

namespace
{

constexpr uint32 kFollowAllSides = 0x1234;
constexpr uint32 kWillDraw = 0x20000000;

} // namespace

status_t PageRasterizer::PageBounds(const std::vector<SpoolFile::Picture>& pictures, BRect* bounds)
{
    BRegion region;
    for (const SpoolFile::Picture& picture : pictures)
        region.Include(picture.frame);
    BRect frame = region.Frame();
    if (pictures.empty() || !frame.IsValid()) {
        *bounds = BRect(0, 0, 0, 0);
        return B_OK;
    }
    float width = (frame.right - frame.left) * kScale;
    float height = (frame.bottom - frame.top) * kScale;
    // Finite edges can still lie so far apart that their difference or the scaled size overflows a
    // float.
    if (!std::isfinite(width) || !std::isfinite(height))
        return B_BAD_DATA;
    // Bounds are inclusive, hence the 1: a frame from 0 to 612 scales to 3060 and needs 3061
    // columns. Doubles keep the product below from overflowing.
    double columns = std::ceil(double(width)) + 1;
    double rows = std::ceil(double(height)) + 1;
    if (columns > BBitmap::kMaxDimension || rows > BBitmap::kMaxDimension ||
        columns * rows > double(BBitmap::kMaxPixels))
        return B_BAD_DATA;
    *bounds = BRect(0, 0, width, height);
    return B_OK;
}

status_t PageRasterizer::Rasterize(const std::vector<SpoolFile::Picture>& pictures,
                                   std::unique_ptr<BBitmap>* page)
{
    BRect bounds;
    if (status_t status = PageBounds(pictures, &bounds); status != B_OK)
        return status;
    auto bitmap = std::make_unique<BBitmap>(bounds, B_RGB32, true);
    if (status_t status = bitmap->InitCheck(); status != B_OK)
        return status;
    memset(bitmap->Bits(), 0xFF, size_t(bitmap->BitsLength()));
    if (!pictures.empty()) {
        BView* view = new BView(bounds, "", kFollowAllSides, kWillDraw);
        bitmap->AddChild(view);
        bitmap->Lock();
        view->SetScale(kScale);
        // The pictures start from the high colour the white page was painted with.
        view->SetHighColor(255, 255, 255);
        view->MovePenTo(0, 0);
        for (const SpoolFile::Picture& picture : pictures)
            view->DrawPicture(picture.picture.get());
        // Waits until the drawing has reached the bitmap. Once removed, the view no longer belongs
        // to the bitmap and is deleted here.
        view->Sync();
        view->RemoveSelf();
        bitmap->Unlock();
        delete view;
    }
    *page = std::move(bitmap);
    return B_OK;
}
