/*
 * Reads a spool file in order from a borrowed stream: a fixed header, the flattened job settings,
 * then the page records. ReadHeader has to come first, as it leaves the stream at the first page,
 * and each ReadPage goes on where the last one stopped. Whatever goes wrong is given as
 * B_BAD_DATA.
 */
#include "SpoolFile.h"

#include <cmath>
#include <cstring>

#include <DataIO.h>
#include <Message.h>

namespace
{

constexpr char kSpoolMagic[4] = {'S', 'p', 'o', 'l'};
constexpr size_t kPictureHeaderSize = 48;

// One NaN or infinite edge would spoil the union of frames that gives a page its size.
bool is_finite(const BRect& rect)
{
    return std::isfinite(rect.left) && std::isfinite(rect.top) && std::isfinite(rect.right) &&
           std::isfinite(rect.bottom);
}

} // namespace

bool SpoolFile::HasSpoolHeader(std::span<const uint8> bytes)
{
    // The size is tested first, so the comparison cannot read past a short input.
    return bytes.size() >= kHeaderSize && memcmp(bytes.data(), kSpoolMagic, 4) == 0;
}

SpoolFile::SpoolFile(BPositionIO* stream) : fStream(stream) {}

status_t SpoolFile::ReadHeader()
{
    uint8 header[kHeaderSize];
    if (fStream->ReadExactly(header, sizeof(header)) != B_OK ||
        !HasSpoolHeader(std::span<const uint8>(header, sizeof(header))))
        return B_BAD_DATA;
    memcpy(&fPageCount, header + 4, sizeof(fPageCount));
    if (fPageCount < 0)
        return B_BAD_DATA;
    BMessage settings;
    return settings.Unflatten(fStream) == B_OK ? B_OK : B_BAD_DATA;
}

status_t SpoolFile::ReadPage(std::vector<Picture>* pictures)
{
    pictures->clear();
    int32 count = 0;
    if (fStream->ReadExactly(&count, sizeof(count)) != B_OK || count < 0 ||
        count > kMaxPicturesPerPage)
        return B_BAD_DATA;
    for (int32 i = 0; i < count; i++) {
        // These bytes are read only to reach the fields behind them.
        uint8 skipped[kPictureHeaderSize];
        Picture picture;
        if (fStream->ReadExactly(skipped, sizeof(skipped)) != B_OK ||
            fStream->ReadExactly(&picture.where, sizeof(picture.where)) != B_OK ||
            fStream->ReadExactly(&picture.frame, sizeof(picture.frame)) != B_OK ||
            !is_finite(picture.frame))
            return B_BAD_DATA;
        picture.picture = std::make_unique<BPicture>();
        if (picture.picture->Unflatten(fStream) != B_OK)
            return B_BAD_DATA;
        // After a failure further on, the vector still holds the pictures read so far.
        pictures->push_back(std::move(picture));
    }
    return B_OK;
}
