#include <cstddef>
#include <cstdint>

#include <Bitmap.h>
#include <DataIO.h>
#include <Message.h>
#include <SpoolFormat.h>

#include "pipeline/BJCCommandWriter.h"
#include "pipeline/PageEncoder.h"
#include "pipeline/PageRasterizer.h"
#include "pipeline/PageRecord.h"

namespace
{

// Takes every byte and keeps none.
class NullSink : public BDataIO
{
public:
    ssize_t Write(const void*, size_t size) override { return ssize_t(size); }
};

// One pixel per unit keeps the pages small; larger pages are read but not drawn, which
// tells nothing more about the reader.
constexpr uint32 kDotsPerInch = 72;
constexpr double kMaxPixels = double(1 << 20);

void PrintPage(const PageRecord& record)
{
    BRect bounds;
    const float scale = PageRasterizer::ScaleFor(kDotsPerInch);
    if (PageRasterizer::PageBounds(record.Frame(), scale, &bounds) != B_OK ||
        double(bounds.Width() + 1) * double(bounds.Height() + 1) > kMaxPixels)
        return;
    std::unique_ptr<BBitmap> page;
    if (PageRasterizer::Rasterize(record, scale, &page) != B_OK)
        return;
    PageEncoder encoder(pixels_of(*page));
    if (encoder.Encode(1) != B_OK)
        return;
    NullSink sink;
    BJCCommandWriter writer(&sink);
    encoder.WritePage(writer);
}

} // namespace

// A whole spool file as the driver reads it: the header, the settings, then every page
// record, each page drawn, halftoned and encoded into a sink. Damage of any kind ends the
// reading with an error, never a crash, a hang or an unbounded allocation.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    BMemoryIO stream(data, size);
    BSpoolReader reader(&stream);
    spool_header header;
    BMessage settings;
    if (reader.ReadHeader(&header) != B_OK || reader.ReadSettings(&settings) != B_OK ||
        reader.CheckRoomForPages(header.page_count) != B_OK)
        return 0;
    for (int32 page = 0; page < header.page_count; page++) {
        PageRecord record;
        if (record.Read(&stream) != B_OK)
            break;
        PrintPage(record);
    }
    return 0;
}
