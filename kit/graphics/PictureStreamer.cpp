/*
 * Wraps a recording in the flattened form: Begin writes a header with a zero size and points the
 * picture's output just past it, the view then records, and Finish writes the bytes still held and
 * fills in the size.
 */
#include "PictureStreamer.h"

#include <cstring>

#include <ByteOrder.h>
#include <DataIO.h>

#include "PictureData.h"
#include "PictureFormat.h"

status_t PictureStreamer::Begin(BPicture* picture, BPositionIO* stream)
{
    uint8 header[kPictureHeaderSize];
    std::memcpy(header, kPictureMagic, 4);
    store_le32(header + 4, kPictureVersion);
    store_le32(header + 8, 0);
    if (status_t status = stream->WriteExactly(header, sizeof header); status != B_OK)
        return status;
    picture->fData->output = {stream, stream->Position(), 0};
    return B_OK;
}

status_t PictureStreamer::Finish(BPicture* picture, size_t* size)
{
    BPicture::Data& data = *picture->fData;
    const PictureOutput output = data.output;
    // Cleared before anything can fail, so the picture no longer refers to the stream, whatever
    // Finish returns.
    data.output = {};
    status_t status = data.status;
    if (status == B_OK)
        status = output.stream->WriteExactly(data.ops.data(), data.ops.size());
    *size = kPictureHeaderSize + output.written + data.ops.size();
    data.ops.clear();
    if (status != B_OK)
        return status;
    uint8 total[4];
    store_le32(total, uint32(*size));
    // The size field lies 8 bytes into the header, and output.start is just after the header.
    if (output.stream->WriteAt(output.start - off_t(kPictureHeaderSize) + 8, total, 4) != 4)
        return B_IO_ERROR;
    return B_OK;
}
