#pragma once

#include <memory>
#include <span>
#include <vector>

#include <Picture.h>
#include <Rect.h>
#include <SupportDefs.h>

class BPositionIO;

// Reads a spool file back, page record by page record, checking every count and length
// against the bytes that remain (docs/formats.md, "Spool file").
class SpoolFile
{
public:
    static constexpr size_t kHeaderSize = 28;
    // More pictures on one page than any document the host spools.
    static constexpr int32 kMaxPicturesPerPage = 65536;

    struct Picture {
        BPoint where;
        BRect frame;
        std::unique_ptr<BPicture> picture;
    };

    // Whether the bytes start the way a spool file starts.
    static bool HasSpoolHeader(std::span<const uint8> bytes);

    // The stream is borrowed and read from its current position on.
    explicit SpoolFile(BPositionIO* stream);

    // Reads the header and steps over the job settings, which must unflatten.
    status_t ReadHeader();
    int32 PageCount() const { return fPageCount; }

    // The next page record. B_BAD_DATA when it is damaged.
    status_t ReadPage(std::vector<Picture>* pictures);

private:
    BPositionIO* fStream;
    int32 fPageCount = 0;
};
