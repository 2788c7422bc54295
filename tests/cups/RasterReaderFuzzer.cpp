#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include <DataIO.h>

#include "cups/RasterReader.h"

namespace
{

// Pages larger than this are read up to their header: their rows tell nothing more about
// the reader and only slow the search down.
constexpr uint64 kMaxPageBytes = 4 << 20;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    BMemoryIO input(data, size);
    RasterReader reader(&input);
    RasterHeader header;
    while (reader.NextPage(&header) == B_OK) {
        if (uint64(header.bytesPerLine) * header.height > kMaxPageBytes)
            break;
        std::unique_ptr<unsigned char[]> row(new (std::nothrow) unsigned char[header.bytesPerLine]);
        if (!row)
            break;
        for (uint32 y = 0; y < header.height; y++) {
            if (reader.ReadRow(row.get()) != B_OK)
                return 0;
        }
    }
    return 0;
}
