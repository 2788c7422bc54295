#pragma once

#include <vector>

#include <Picture.h>

// The operations of a picture as they are flattened, without the header.
struct BPicture::Data {
    std::vector<uint8> ops;
    status_t status = B_OK;
};
