#include "PageRasterizer.h"

#include <cmath>
#include <new>

#include <BandedReplay.h>
#include <Bitmap.h>
#include <InterfaceDefs.h>
#include <View.h>

#include "PageRecord.h"
#include "ToneCurve.h"

namespace
{

constexpr double kPointsPerInch = 72;
constexpr uint8 kWhite = 0xFF;

// Replays the pictures into the bitmap, each with its origin at the bitmap's origin, later
// ones over earlier ones.
status_t draw_pictures(const PageRecord& record, BBitmap* bitmap, BRect bounds, float scale)
{
    std::unique_ptr<BView> view(new (std::nothrow)
                                    BView(bounds, "", B_FOLLOW_ALL_SIDES, B_WILL_DRAW));
    if (!view)
        return B_NO_MEMORY;
    bitmap->AddChild(view.get());
    if (!bitmap->Lock()) {
        view->RemoveSelf();
        return B_ERROR;
    }
    view->SetScale(scale);
    // The pictures start from the high colour the white page was painted with.
    view->SetHighColor(kWhite, kWhite, kWhite, 255);
    view->MovePenTo(0, 0);
    status_t status = B_OK;
    for (int32 i = 0; i < record.CountPictures() && status == B_OK; ++i)
        status = record.DrawPicture(i, view.get());
    view->Sync();
    view->RemoveSelf();
    bitmap->Unlock();
    return status;
}

// Each pixel of the row twice, toned on the way when a tone curve is given. White needs no
// tone, and most of a page is white: such runs are only doubled.
void widen_row(const unsigned char* narrow, int32 columns, unsigned char* wide,
               const ToneCurve* tone)
{
    constexpr uint32 kWhitePixel = 0x00FFFFFF;
    constexpr int32 kRun = 8;
    const auto* in = reinterpret_cast<const uint32*>(narrow);
    auto* out = reinterpret_cast<uint32*>(wide);
    int32 x = 0;
    for (; x + kRun <= columns; x += kRun) {
        uint32 all = kWhitePixel;
        for (int32 i = 0; i < kRun; ++i)
            all &= in[x + i];
        if (tone == nullptr || all == kWhitePixel) {
            for (int32 i = x; i < x + kRun; ++i)
                out[2 * i] = out[2 * i + 1] = in[i];
            continue;
        }
        for (int32 i = x; i < x + kRun; ++i)
            out[2 * i] = out[2 * i + 1] = tone->Pixel(in[i]);
    }
    for (; x < columns; ++x)
        out[2 * x] = out[2 * x + 1] = tone != nullptr ? tone->Pixel(in[x]) : in[x];
}

// A page twice as wide: each pixel of the narrow page twice, toned on the way when a tone
// curve is given.
status_t widen(const BBitmap& narrow, const ToneCurve* tone, std::unique_ptr<BBitmap>* wide)
{
    const PixelBuffer from = pixels_of(narrow);
    if (double(from.columns) * 2 > BBitmap::kMaxDimension ||
        double(from.columns) * 2 * from.rows > double(BBitmap::kMaxPixels))
        return B_BAD_DATA;
    const BRect bounds(0, 0, float(from.columns * 2 - 1), float(from.rows - 1));
    // Every pixel is written below.
    std::unique_ptr<BBitmap> bitmap(new (std::nothrow) BBitmap(bounds, B_BITMAP_NO_CLEAR, B_RGB32));
    if (!bitmap || bitmap->InitCheck() != B_OK)
        return B_NO_MEMORY;
    const PixelBuffer to = pixels_of(*bitmap);
    // In bands of rows on the idle cores: the pass reads and writes the whole page.
    for_each_band(from.rows, band_count(from.rows), [&](int32 top, int32 bottom) {
        for (int32 y = top; y < bottom; ++y)
            widen_row(from.Row(y), from.columns, to.Row(y), tone);
    });
    *wide = std::move(bitmap);
    return B_OK;
}

} // namespace

PixelBuffer pixels_of(const BBitmap& bitmap)
{
    const BRect bounds = bitmap.Bounds();
    return {static_cast<unsigned char*>(bitmap.Bits()), bitmap.BytesPerRow(),
            int32(std::ceil(bounds.right - bounds.left)) + 1,
            int32(std::ceil(bounds.bottom - bounds.top)) + 1};
}

float PageRasterizer::ScaleFor(uint32 dotsPerInch)
{
    return float(double(dotsPerInch) / kPointsPerInch);
}

status_t PageRasterizer::PageBounds(BRect frame, float scale, BRect* bounds)
{
    if (!frame.IsValid()) {
        *bounds = BRect(0, 0, 0, 0);
        return B_OK;
    }
    const float width = (frame.right - frame.left) * scale;
    const float height = (frame.bottom - frame.top) * scale;
    if (!std::isfinite(width) || !std::isfinite(height))
        return B_BAD_DATA;
    const double columns = std::ceil(double(width)) + 1;
    const double rows = std::ceil(double(height)) + 1;
    if (columns > BBitmap::kMaxDimension || rows > BBitmap::kMaxDimension ||
        columns * rows > double(BBitmap::kMaxPixels))
        return B_BAD_DATA;
    *bounds = BRect(0, 0, width, height);
    return B_OK;
}

status_t PageRasterizer::Rasterize(const PageRecord& record, float scale,
                                   std::unique_ptr<BBitmap>* page)
{
    BRect bounds;
    status_t status = PageBounds(record.Frame(), scale, &bounds);
    if (status != B_OK)
        return status;
    // The page starts white. A bitmap made white gives the same pixels as a white FillRect
    // through the view, in a fraction of the time.
    std::unique_ptr<BBitmap> bitmap(new (std::nothrow) BBitmap(
        bounds, B_BITMAP_ACCEPTS_VIEWS | B_BITMAP_CLEAR_TO_WHITE, B_RGB32));
    if (!bitmap || bitmap->InitCheck() != B_OK)
        return B_NO_MEMORY;
    status = draw_pictures(record, bitmap.get(), bounds, scale);
    if (status != B_OK)
        return status;
    *page = std::move(bitmap);
    return B_OK;
}

status_t PageRasterizer::Rasterize(const PageRecord& record, uint32 xres, uint32 yres,
                                   const ToneCurve* tone, std::unique_ptr<BBitmap>* page)
{
    if (xres != 2 * yres) {
        status_t status = Rasterize(record, ScaleFor(xres), page);
        if (status == B_OK && tone != nullptr)
            tone->Apply(pixels_of(**page));
        return status;
    }
    std::unique_ptr<BBitmap> narrow;
    status_t status = Rasterize(record, ScaleFor(yres), &narrow);
    if (status == B_OK)
        status = widen(*narrow, tone, page);
    return status;
}

status_t PageRasterizer::Widen(const BBitmap& narrow, const ToneCurve* tone,
                               std::unique_ptr<BBitmap>* wide)
{
    return widen(narrow, tone, wide);
}
