/*
 * Provides a white bitmap with a scaled view for tests to draw on, and reads the result straight
 * from the bitmap's memory. Counting, the text form, SamePixels and the comparison with reference
 * images all go through Pixel, which drops the byte without colour; only SameBytes looks at that
 * byte too. The bitmap stays locked from the constructor to the destructor, so tests draw without
 * locking it themselves.
 */
#include <gtest/gtest.h>

#include "Canvas.h"

#include <cairo.h>

#include <cstdlib>
#include <cstring>

namespace
{

std::string ReferencePath(const char* name)
{
    return std::string(STIPPLE_TEST_DATA) + "/reference/" + name + ".png";
}

// A cairo surface over the bitmap's memory, for reading and writing PNG files.
cairo_surface_t* SurfaceOf(const BBitmap& bitmap)
{
    // The surface borrows the bitmap's memory, so the bitmap must outlive it, and destroying the
    // surface does not free the pixels. The width of a BRect is the distance between its edges,
    // hence the + 1: bounds from 0 to 99 are 100 pixels.
    return cairo_image_surface_create_for_data(
        static_cast<unsigned char*>(bitmap.Bits()), CAIRO_FORMAT_RGB24,
        bitmap.Bounds().IntegerWidth() + 1, bitmap.Bounds().IntegerHeight() + 1,
        bitmap.BytesPerRow());
}

} // namespace

Canvas::Canvas(int32 columns, int32 rows, float scale)
    : fBitmap(std::make_unique<BBitmap>(BRect(0, 0, columns - 1, rows - 1), B_RGB32, true))
{
    fView = new BView(fBitmap->Bounds(), "canvas", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
    // The bitmap owns the view from here on; fView is only a borrowed pointer.
    fBitmap->AddChild(fView);
    fBitmap->Lock();
    // The fill comes before SetScale, while one unit is still one pixel and the bounds match the
    // bitmap. At a scale of 0.6 the same call would leave the right and bottom parts black, as new
    // bitmaps are zeroed.
    fView->SetHighColor(255, 255, 255);
    fView->FillRect(fView->Bounds());
    fView->SetHighColor(0, 0, 0);
    fView->SetScale(scale);
}

Canvas::~Canvas()
{
    // Runs before the member fBitmap is destroyed, which then deletes the view as well.
    fBitmap->Unlock();
}

// The coordinates are not checked, so callers must stay inside the bitmap. On a little-endian
// machine the bytes 30, 20, 10 (blue, green, red) read as 0x0a141e.
uint32 Canvas::Pixel(int32 x, int32 y) const
{
    const auto* row = static_cast<const uint8*>(fBitmap->Bits()) + y * fBitmap->BytesPerRow();
    uint32 value;
    std::memcpy(&value, row + 4 * x, 4);
    return value & 0xffffff;
}

// Fractions of the area are cut off and both edges count: (10, 0, 14, 4) covers 25 pixels. The
// area has to lie within the bitmap.
int32 Canvas::Count(uint32 color, BRect area) const
{
    int32 count = 0;
    for (int32 y = int32(area.top); y <= int32(area.bottom); y++) {
        for (int32 x = int32(area.left); x <= int32(area.right); x++)
            count += Pixel(x, y) == color;
    }
    return count;
}

int32 Canvas::Count(uint32 color) const
{
    return Count(color, fBitmap->Bounds());
}

std::string Canvas::Picture() const
{
    std::string text;
    BRect bounds = fBitmap->Bounds();
    for (int32 y = 0; y <= int32(bounds.bottom); y++) {
        for (int32 x = 0; x <= int32(bounds.right); x++) {
            uint32 pixel = Pixel(x, y);
            text += pixel == 0 ? '#' : pixel == 0xffffff ? '.' : '?';
        }
        text += '\n';
    }
    return text;
}

testing::AssertionResult Canvas::MatchesReference(const char* name) const
{
    cairo_surface_t* mine = SurfaceOf(*fBitmap);
    // In this mode nothing is compared, and the test passes with whatever was drawn as its new
    // reference.
    if (std::getenv("STIPPLE_UPDATE_REFERENCES") != nullptr) {
        cairo_surface_write_to_png(mine, ReferencePath(name).c_str());
        cairo_surface_destroy(mine);
        return testing::AssertionSuccess() << "reference written";
    }
    cairo_surface_t* reference = cairo_image_surface_create_from_png(ReferencePath(name).c_str());
    testing::AssertionResult result = testing::AssertionSuccess();
    int width = cairo_image_surface_get_width(mine);
    int height = cairo_image_surface_get_height(mine);
    // When a file cannot be read cairo returns a surface in an error state, not null, so the
    // status is checked before the size or data is used. Such a surface may still be destroyed
    // below.
    if (cairo_surface_status(reference) != CAIRO_STATUS_SUCCESS) {
        result = testing::AssertionFailure() << "no reference " << ReferencePath(name);
    } else if (cairo_image_surface_get_width(reference) != width ||
               cairo_image_surface_get_height(reference) != height) {
        result = testing::AssertionFailure() << "reference has another size";
    } else {
        int differences = 0, firstX = 0, firstY = 0;
        const unsigned char* want = cairo_image_surface_get_data(reference);
        // The reference has a stride chosen by cairo, which need not equal the bitmap's
        // BytesPerRow.
        int wantStride = cairo_image_surface_get_stride(reference);
        for (int y = 0; y < height; y++) {
            for (int x = 0; x < width; x++) {
                uint32 a, b;
                std::memcpy(&a, want + y * wantStride + 4 * x, 4);
                b = Pixel(x, y);
                // The top byte is masked because Pixel has already dropped it on the other side.
                // The increment runs only for a differing pixel, so firstX and firstY are set
                // once, at the first difference in row order.
                if ((a & 0xffffff) != b && differences++ == 0) {
                    firstX = x;
                    firstY = y;
                }
            }
        }
        if (differences > 0) {
            // The drawn image goes to the build directory, which leaves the reference untouched
            // and lets the two be viewed side by side.
            std::string actual = std::string(STIPPLE_BUILD_DIR) + "/" + name + ".actual.png";
            cairo_surface_write_to_png(mine, actual.c_str());
            result = testing::AssertionFailure()
                     << differences << " pixels differ from " << name << ", first at (" << firstX
                     << ", " << firstY << "); drawn: " << actual;
        }
    }
    cairo_surface_destroy(reference);
    cairo_surface_destroy(mine);
    return result;
}

bool Canvas::SameBytes(const Canvas& other) const
{
    // The lengths are compared first so that memcmp cannot read past the shorter bitmap.
    return fBitmap->BitsLength() == other.fBitmap->BitsLength() &&
           std::memcmp(fBitmap->Bits(), other.fBitmap->Bits(), size_t(fBitmap->BitsLength())) == 0;
}

bool Canvas::SamePixels(const Canvas& other) const
{
    BRect bounds = fBitmap->Bounds();
    // Equal bounds also guarantee that the coordinates below are valid for the other canvas.
    if (bounds != other.fBitmap->Bounds())
        return false;
    for (int32 y = 0; y <= int32(bounds.bottom); y++) {
        for (int32 x = 0; x <= int32(bounds.right); x++) {
            if (Pixel(x, y) != other.Pixel(x, y))
                return false;
        }
    }
    return true;
}
