/*
 * Keeps a bitmap's pixels in one block of memory that a cairo surface draws into directly, with an
 * optional view host on top. Allocate builds these in order: memory, surface, host; the destructor
 * of Data undoes them in reverse. The view and locking methods forward to the host's top view and
 * looper, and do nothing or report failure, zero or null when the bitmap accepts no views.
 */
#include <Bitmap.h>

#include <cairo.h>

#include <cmath>
#include <optional>

#include <View.h>

#include "BitmapMemory.h"
#include "BitmapViewHost.h"

namespace
{

cairo_format_t FormatOf(color_space space)
{
    switch (space) {
    case B_RGB32:
        return CAIRO_FORMAT_RGB24;
    case B_RGBA32:
        return CAIRO_FORMAT_ARGB32;
    case B_GRAY8:
        return CAIRO_FORMAT_A8;
    default:
        return CAIRO_FORMAT_INVALID;
    }
}

// Columns (or rows) for an inclusive extent, or -1 when it is not a sane size.
int32 PixelCount(float low, float high)
{
    // Both edges are inclusive: 0 to 99 gives 100 pixels, and 0 to 99.5 rounds up to 101.
    double extent = std::ceil(double(high) - double(low));
    if (!std::isfinite(extent) || extent < 0)
        return -1;
    // Caps the count before the cast, which a huge extent would overflow. One above the limit
    // makes Allocate answer B_NO_MEMORY, while -1 makes it answer B_BAD_VALUE.
    if (extent >= BBitmap::kMaxDimension)
        return BBitmap::kMaxDimension + 1;
    return int32(extent) + 1;
}

} // namespace

struct BBitmap::Data {
    status_t status = B_NO_INIT;
    color_space space = B_NO_COLOR_SPACE;
    int32 columns = 0;
    int32 rows = 0;
    int32 bytesPerRow = 0;
    unsigned char* bits = nullptr;
    cairo_surface_t* surface = nullptr;
    // Destroyed before the surface it draws into.
    std::unique_ptr<BitmapViewHost> host;

    // The surface borrows the pixel memory, so it must be gone before the bits are freed.
    ~Data()
    {
        host.reset();
        if (surface != nullptr)
            cairo_surface_destroy(surface);
        BitmapMemory::Free(bits, size_t(rows) * size_t(bytesPerRow));
    }

    status_t Allocate(BRect bounds, color_space colorSpace, bool acceptsViews,
                      std::optional<uint8> fill)
    {
        cairo_format_t format = FormatOf(colorSpace);
        columns = PixelCount(bounds.left, bounds.right);
        rows = PixelCount(bounds.top, bounds.bottom);
        if (format == CAIRO_FORMAT_INVALID || columns < 0 || rows < 0)
            return B_BAD_VALUE;
        if (acceptsViews && colorSpace == B_GRAY8)
            return B_BAD_VALUE;
        // The product is taken in 64 bits, since two sides that are each allowed could overflow 32
        // bits.
        if (columns > kMaxDimension || rows > kMaxDimension || int64(columns) * rows > kMaxPixels)
            return B_NO_MEMORY;
        space = colorSpace;
        // Cairo pads rows to its own alignment, so a row can be longer than its pixels: 5 columns
        // of B_GRAY8 take 8 bytes.
        bytesPerRow = cairo_format_stride_for_width(format, columns);
        bits = static_cast<unsigned char*>(
            BitmapMemory::Allocate(size_t(rows) * size_t(bytesPerRow), fill));
        if (bits == nullptr)
            return B_NO_MEMORY;
        surface = cairo_image_surface_create_for_data(bits, format, columns, rows, bytesPerRow);
        // Cairo reports failure through a surface in an error state, not a null pointer.
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
            return B_NO_MEMORY;
        if (acceptsViews)
            host = std::make_unique<BitmapViewHost>(BRect(0, 0, columns - 1, rows - 1), surface);
        return B_OK;
    }
};

BBitmap::BBitmap(BRect bounds, color_space space, bool acceptsViews, bool)
    : BBitmap(bounds, acceptsViews ? uint32(B_BITMAP_ACCEPTS_VIEWS) : 0u, space)
{
}

BBitmap::BBitmap(BRect bounds, uint32 flags, color_space space) : fData(std::make_unique<Data>())
{
    // Memory is filled with 0xFF or 0, or left unfilled when fill is empty; B_BITMAP_NO_CLEAR wins
    // when both flags are set.
    std::optional<uint8> fill = (flags & B_BITMAP_CLEAR_TO_WHITE) != 0 ? 0xFF : 0;
    if ((flags & B_BITMAP_NO_CLEAR) != 0)
        fill.reset();
    status_t status = fData->Allocate(bounds, space, (flags & B_BITMAP_ACCEPTS_VIEWS) != 0, fill);
    if (status != B_OK)
        fData = std::make_unique<Data>(); // gives back what was allocated
    // Set after the swap above, because a fresh Data starts as B_NO_INIT and would hide the real
    // reason for the failure.
    fData->status = status;
}

BBitmap::~BBitmap() = default;

status_t BBitmap::InitCheck() const
{
    return fData->status;
}

void* BBitmap::Bits() const
{
    return fData->bits;
}

int32 BBitmap::BytesPerRow() const
{
    return fData->bytesPerRow;
}

int32 BBitmap::BitsLength() const
{
    return fData->bytesPerRow * fData->rows;
}

BRect BBitmap::Bounds() const
{
    if (fData->status != B_OK)
        return BRect();
    // Starts at 0, 0 whatever origin the constructor was given: bounds from 10 to 19 come back as
    // 0 to 9.
    return BRect(0, 0, fData->columns - 1, fData->rows - 1);
}

color_space BBitmap::ColorSpace() const
{
    return fData->space;
}

cairo_surface_t* BBitmap::Surface() const
{
    return fData->surface;
}

void BBitmap::AddChild(BView* view)
{
    // Without a host the view is not attached, and the caller gets no sign of it.
    if (fData->host != nullptr && view != nullptr)
        fData->host->Top()->AddChild(view);
}

bool BBitmap::RemoveChild(BView* view)
{
    return fData->host != nullptr && fData->host->Top()->RemoveChild(view);
}

int32 BBitmap::CountChildren() const
{
    return fData->host != nullptr ? fData->host->Top()->CountChildren() : 0;
}

BView* BBitmap::ChildAt(int32 index) const
{
    return fData->host != nullptr ? fData->host->Top()->ChildAt(index) : nullptr;
}

bool BBitmap::Lock()
{
    // False for a bitmap that accepts no views, as there is no looper to lock; its bits remain
    // reachable through Bits.
    return fData->host != nullptr && fData->host->Looper()->Lock();
}

void BBitmap::Unlock()
{
    if (fData->host != nullptr)
        fData->host->Looper()->Unlock();
}

bool BBitmap::IsLocked() const
{
    return fData->host != nullptr && fData->host->Looper()->IsLocked();
}
