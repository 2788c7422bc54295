#include <cstddef>
#include <cstdint>

#include "pipeline/CommandStreamDecoder.h"

namespace
{

// Every page the decoder hands on stays within its limits and can be read row by row.
struct CheckedPages : StreamReceiver {
    void ReceiveCommand(const StreamCommand&) override {}
    void ReceivePage(const DecodedPage& page, int32) override
    {
        if (page.height > CommandStreamDecoder::kMaxPageRows ||
            size_t(page.width) > CommandStreamDecoder::kMaxLineBytes * 8)
            __builtin_trap();
        for (int32 y = 0; y < page.height && y < 64; y++)
            page.Row(y);
    }
};

} // namespace

// Any stream either decodes or stops at an offset within it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CheckedPages pages;
    CommandStreamDecoder decoder(std::span<const uint8>(data, size), &pages);
    if (decoder.Decode() != B_OK && decoder.ErrorOffset() > size)
        __builtin_trap();
    return 0;
}
