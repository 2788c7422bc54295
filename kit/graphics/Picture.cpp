#include <Picture.h>

#include <algorithm>
#include <cstring>

#include <ByteOrder.h>

#include "PictureData.h"
#include "PictureFormat.h"
#include "PicturePlayer.h"

namespace
{

// Reads are made in steps of this size, so that a damaged total size can make Unflatten
// allocate no more than the stream really holds.
constexpr size_t kReadStep = 1 << 20;

// How much of size a stream can be trusted to hold: what remains of a stream that tells
// its size, or one step.
size_t TrustedSize(BDataIO* stream, size_t size)
{
    auto* positioned = dynamic_cast<BPositionIO*>(stream);
    off_t end = 0;
    if (positioned == nullptr || positioned->GetSize(&end) != B_OK)
        return std::min(size, kReadStep);
    const off_t remaining = end - positioned->Position();
    return remaining > 0 ? std::min(size, size_t(remaining)) : 0;
}

status_t ReadOps(BDataIO* stream, size_t size, std::vector<uint8>* ops)
{
    ops->clear();
    // Room for all of it at once where the stream vouches for it: growing a picture of tens
    // of megabytes step by step would copy it over and over.
    ops->reserve(TrustedSize(stream, size));
    while (ops->size() < size) {
        size_t step = std::min(kReadStep, size - ops->size());
        size_t at = ops->size();
        ops->resize(at + step);
        if (stream->ReadExactly(ops->data() + at, step) != B_OK)
            return B_BAD_DATA;
    }
    return B_OK;
}

} // namespace

BPicture::BPicture() : fData(std::make_unique<Data>()) {}

BPicture::BPicture(const BPicture& other) : fData(std::make_unique<Data>(*other.fData)) {}

BPicture::~BPicture() = default;

status_t BPicture::InitCheck() const
{
    return fData->status;
}

bool BPicture::HasUnknownOperations() const
{
    return fData->unknownOperations;
}

ssize_t BPicture::FlattenedSize() const
{
    if (fData->status != B_OK)
        return fData->status;
    return ssize_t(kPictureHeaderSize + fData->ops.size());
}

status_t BPicture::Flatten(BDataIO* stream) const
{
    if (stream == nullptr)
        return B_BAD_VALUE;
    if (fData->status != B_OK)
        return fData->status;
    uint8 header[kPictureHeaderSize];
    std::memcpy(header, kPictureMagic, 4);
    store_le32(header + 4, fData->version);
    store_le32(header + 8, uint32(kPictureHeaderSize + fData->ops.size()));
    status_t status = stream->WriteExactly(header, sizeof header);
    if (status == B_OK && !fData->ops.empty())
        status = stream->WriteExactly(fData->ops.data(), fData->ops.size());
    return status;
}

status_t BPicture::Unflatten(BDataIO* stream)
{
    fData->ops.clear();
    fData->version = kPictureVersion;
    fData->status = B_OK;
    fData->unknownOperations = false;
    if (stream == nullptr)
        return B_BAD_VALUE;
    uint8 header[kPictureHeaderSize] = {};
    status_t status = stream->ReadExactly(header, sizeof header) == B_OK ? B_OK : B_BAD_DATA;
    uint32 version = 0;
    const size_t size = flattened_picture_size(header, &version);
    if (size == 0)
        status = B_BAD_DATA;
    std::vector<uint8> ops;
    if (status == B_OK)
        status = ReadOps(stream, size - kPictureHeaderSize, &ops);
    bool unknownOperations = false;
    if (status == B_OK)
        status = PicturePlayer::Validate(ops, version, 0, &unknownOperations);
    if (status != B_OK) {
        fData->status = status;
        return status;
    }
    fData->ops = std::move(ops);
    fData->version = version;
    fData->unknownOperations = unknownOperations;
    return B_OK;
}
