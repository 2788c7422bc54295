#pragma once

#include <memory>

#include <GraphicsDefs.h>
#include <Rect.h>

class BView;

typedef struct _cairo_surface cairo_surface_t;

// An image in memory, zero-filled when made. Bounds (0, 0, W, H) give ceil(W) + 1 columns
// and ceil(H) + 1 rows; Bounds() then answers (0, 0, columns - 1, rows - 1). Rows are
// BytesPerRow() apart, a multiple of four. B_RGBA32 pixels hold premultiplied alpha, as
// cairo keeps them.
// A bitmap that accepts views holds them without a window; views added to it draw straight
// into the bitmap's memory, without anti-aliasing and with exact colours. B_GRAY8 bitmaps
// can be drawn but take no views (InitCheck B_BAD_VALUE).
// Flags of the flags constructor.
enum : uint32 {
    // The memory is filled with 0xFF instead of zero: a white B_RGB32 bitmap.
    B_BITMAP_CLEAR_TO_WHITE = 0x00000001,
    B_BITMAP_ACCEPTS_VIEWS = 0x00000002,
    // The memory is not filled at all, for a bitmap whose every pixel is written before it
    // is read: a large bitmap may then hold an earlier bitmap's pixels.
    B_BITMAP_NO_CLEAR = 0x00000004,
};

class BBitmap
{
public:
    // Largest bitmap the kit makes: at most kMaxDimension columns and rows (cairo's own
    // limit) and kMaxPixels pixels (1 GiB at four bytes a pixel). A 360 dpi A0 poster page,
    // 11906 by 16848 pixels, fits. Larger ones fail InitCheck with B_NO_MEMORY, as does a
    // bitmap whose memory cannot be had.
    static constexpr int32 kMaxDimension = 32767;
    static constexpr int64 kMaxPixels = int64(1) << 28;

    BBitmap(BRect bounds, color_space space, bool acceptsViews = false,
            bool needContiguous = false);
    BBitmap(BRect bounds, uint32 flags, color_space space);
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
    friend class BView;
    friend class Painter;
    // Null when InitCheck fails. The surface draws straight into Bits().
    cairo_surface_t* Surface() const;

    struct Data;
    std::unique_ptr<Data> fData;
};
