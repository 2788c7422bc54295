#pragma once

#include <string_view>
#include <vector>

#include <GraphicsDefs.h>
#include <Rect.h>

#include "PictureFormat.h"

class BBitmap;
class BPicture;
class BRegion;
class BShape;

// Appends operations to a picture being recorded. The first failure (a picture that would
// outgrow kMaxPictureSize, a clipping region over kMaxClipRects) sticks to the picture,
// which then records nothing more.
class PictureWriter
{
public:
    PictureWriter(std::vector<uint8>& ops, status_t& status);

    template <typename... Fields> void Write(PictureOp op, const Fields&... fields)
    {
        if (fStatus != B_OK)
            return;
        size_t start = Begin(op);
        (Put(fields), ...);
        End(start);
    }

private:
    size_t Begin(PictureOp op);
    void End(size_t start);

    void Put(uint32 value);
    void Put(float value);
    void Put(BPoint point);
    void Put(BRect rect);
    void Put(rgb_color color);
    void Put(const pattern& p);
    void Put(std::string_view text);
    void Put(const std::vector<BPoint>& points);
    void Put(const BShape& shape);
    void Put(const BRegion& region);
    // Colour space, columns, rows, then the rows compressed, to the end of the operation.
    void Put(const BBitmap& bitmap);
    // The picture in its flattened form, to the end of the operation.
    void Put(const BPicture& picture);
    void PutBytes(const void* data, size_t size);
    void Fail(status_t status);

    std::vector<uint8>& fOps;
    status_t& fStatus;
};
