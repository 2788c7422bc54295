#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <Bitmap.h>
#include <View.h>

// A white B_RGB32 bitmap of columns by rows pixels with a view over all of it, drawing at
// the given scale, for tests that look at pixels.
class Canvas
{
public:
    Canvas(int32 columns, int32 rows, float scale = 1);
    ~Canvas();

    BView* View() const { return fView; }
    BBitmap* Bitmap() const { return fBitmap.get(); }
    // 0xRRGGBB.
    uint32 Pixel(int32 x, int32 y) const;
    // How many pixels of the area (inclusive, in pixels) have the colour.
    int32 Count(uint32 color, BRect area) const;
    int32 Count(uint32 color) const;
    // The rows as text, '#' for black, '.' for white and '?' for anything else.
    std::string Picture() const;

    // Compares with reference/<name>.png, pixel for pixel. With STIPPLE_UPDATE_REFERENCES
    // set it writes the reference instead.
    testing::AssertionResult MatchesReference(const char* name) const;
    bool SameBytes(const Canvas& other) const;
    // The same colours, whatever the byte with no colour holds.
    bool SamePixels(const Canvas& other) const;

private:
    std::unique_ptr<BBitmap> fBitmap;
    BView* fView;
};
