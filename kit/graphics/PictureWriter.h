#pragma once

#include <sys/types.h>

#include <string_view>
#include <vector>

#include <GraphicsDefs.h>
#include <Rect.h>

#include "PictureFormat.h"

class BBitmap;
class BPicture;
class BPositionIO;
class BRegion;
class BShape;

// Where a picture recorded straight into a stream goes: its operations start at start in the
// stream, and the first written bytes of them are there already; the rest are held.
struct PictureOutput {
    BPositionIO* stream = nullptr;
    off_t start = 0;
    size_t written = 0;
};

// Appends operations to a picture being recorded. The first failure (a picture that would
// outgrow kMaxPictureSize, a clipping region over kMaxClipRects, a stream that fails) sticks
// to the picture, which then records nothing more. A picture recorded into a stream has the
// operations before a large bitmap or picture written out, and the large one's bytes are
// written as they are made, rather than held.
class PictureWriter
{
public:
    PictureWriter(std::vector<uint8>& ops, status_t& status, PictureOutput& output);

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
    // Whether a part of that many bytes goes straight into the stream, once what is held is
    // written there.
    bool WritesOut(size_t size);
    // The operations' bytes so far, written or held.
    size_t Size() const { return fOutput.written + fOps.size(); }

    std::vector<uint8>& fOps;
    status_t& fStatus;
    PictureOutput& fOutput;
};
