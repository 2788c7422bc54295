#pragma once

#include <vector>

#include <Picture.h>

#include "PictureFormat.h"
#include "PictureWriter.h"

// The operations of a picture as they are flattened, without the header.
struct BPicture::Data {
    std::vector<uint8> ops;
    // The format version the operations are in: a picture read keeps the one it was written
    // in, so that it flattens back to the same bytes.
    uint32 version = kPictureVersion;
    status_t status = B_OK;
    // Operations of codes this reader does not know are among ops, here or in a nested
    // picture.
    bool unknownOperations = false;
    // While it is recorded straight into a stream (PictureStreamer): ops holds only what is
    // not written there yet.
    PictureOutput output;
};
