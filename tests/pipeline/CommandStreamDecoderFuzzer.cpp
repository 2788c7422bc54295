#include <cstddef>
#include <cstdint>

#include "pipeline/CommandStreamDecoder.h"

// Any stream either decodes or stops at an offset within it; the pages it keeps stay within
// the decoder's limits.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CommandStreamDecoder decoder(std::span<const uint8>(data, size));
    if (decoder.Decode() != B_OK && decoder.ErrorOffset() > size)
        __builtin_trap();
    for (const DecodedPage& page : decoder.Pages()) {
        if (page.height > CommandStreamDecoder::kMaxPageRows ||
            size_t(page.width) > CommandStreamDecoder::kMaxLineBytes * 8)
            __builtin_trap();
        for (int32 y = 0; y < page.height && y < 64; y++)
            page.Row(y);
    }
    return 0;
}
