#pragma once

#include <memory>

#include <GraphicsDefs.h>
#include <Rect.h>

class BView;
class BWindow;

// An image in memory. Bounds (0, 0, W, H) give ceil(W) + 1 columns and ceil(H) + 1 rows.
// A bitmap that accepts views has an off-screen window; views added to it draw straight
// into the bitmap's memory, without anti-aliasing.
class BBitmap {
public:
    // Largest bitmap the kit makes, well above a 360 dpi poster page; larger ones fail
    // InitCheck with B_NO_MEMORY.
    static constexpr int32 kMaxDimension = 32768;
    static constexpr int64 kMaxPixels = int64(1) << 28;

    BBitmap(BRect bounds, color_space space, bool acceptsViews = false,
            bool needContiguous = false);
    ~BBitmap();
    BBitmap(const BBitmap&) = delete;
    BBitmap& operator=(const BBitmap&) = delete;

    status_t InitCheck() const;
    void* Bits() const;
    int32 BytesPerRow() const;
    int32 BitsLength() const;
    BRect Bounds() const;
    color_space ColorSpace() const;

    void AddChild(BView* view);
    bool RemoveChild(BView* view);
    int32 CountChildren() const;
    BView* ChildAt(int32 index) const;
    bool Lock();
    void Unlock();
    bool IsLocked() const;

private:
    struct Data;
    std::unique_ptr<Data> fData;
};
