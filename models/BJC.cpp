#include "BJC.h"

#include <cmath>
#include <memory>
#include <new>

#include <Bitmap.h>
#include <File.h>
#include <OS.h>
#include <View.h>
#include <Window.h>

#include "BJCCommandWriter.h"
#include "PackBits.h"
#include "PageEncoder.h"
#include "PageMemory.h"
#include "PageRecord.h"
#include "ScanLinePacker.h"

namespace
{

// Pages are drawn with units of 1/72 inch.
constexpr double kPointsPerInch = 72;
constexpr uint32 kFollowAllSides = 0x1234;
constexpr uint32 kWillDraw = 0x20000000;
constexpr uint8 kWhite = 0xFF;

// W and H of a bitmap, its bounds' width and height rounded up.
PixelBuffer PixelsOf(const BBitmap& bitmap)
{
    const BRect bounds = bitmap.Bounds();
    return {static_cast<unsigned char*>(bitmap.Bits()), bitmap.BytesPerRow(),
            int32(std::ceil(bounds.right - bounds.left)),
            int32(std::ceil(bounds.bottom - bounds.top))};
}

// The page bitmap's bounds for the union of the pictures' rectangles: only its size
// counts. A page without pictures is a blank sheet with no rows to print.
status_t PageBounds(BRect frame, float scale, BRect* bounds)
{
    if (!frame.IsValid()) {
        *bounds = BRect(0, 0, 0, 0);
        return B_OK;
    }
    const float width = (frame.right - frame.left) * scale;
    const float height = (frame.bottom - frame.top) * scale;
    if (!std::isfinite(width) || !std::isfinite(height))
        return B_BAD_DATA;
    const double columns = std::ceil(double(width)) + 1;
    const double rows = std::ceil(double(height)) + 1;
    if (columns > BBitmap::kMaxDimension || rows > BBitmap::kMaxDimension ||
        columns * rows > double(BBitmap::kMaxPixels))
        return B_BAD_DATA;
    *bounds = BRect(0, 0, width, height);
    return B_OK;
}

// Replays the pictures into the bitmap, each with its origin at the bitmap's origin, later
// ones over earlier ones.
status_t DrawPictures(const PageRecord& record, BBitmap* bitmap, BRect bounds, float scale)
{
    std::unique_ptr<BView> view(new (std::nothrow) BView(bounds, "", kFollowAllSides, kWillDraw));
    if (!view)
        return B_NO_MEMORY;
    bitmap->AddChild(view.get());
    BWindow* window = view->Window();
    if (window == nullptr || !window->Lock()) {
        view->RemoveSelf();
        return B_ERROR;
    }
    view->SetScale(scale);
    // The pictures start from the high colour the white page was painted with.
    view->SetHighColor(kWhite, kWhite, kWhite, 255);
    view->MovePenTo(0, 0);
    for (int32 i = 0; i < record.CountPictures(); ++i)
        view->DrawPicture(record.PictureAt(i));
    view->Sync();
    view->RemoveSelf();
    window->Unlock();
    return B_OK;
}

} // namespace

BJC::BJC()
{
    device_xres = 360;
    device_yres = 360;
}

BJC::~BJC()
{
    delete page_bitmap;
    if (transport_stream != nullptr) {
        ExitPrinter();
        CloseTransport();
    }
}

status_t BJC::PrintPage(BFile* spool_file, BMessage* job_settings, int32 page, int32)
{
    status_t status = RasterizePage(spool_file, job_settings);
    if (status == B_OK)
        status = SendPage(page);
    delete page_bitmap;
    page_bitmap = nullptr;
    return status == B_OK ? 0 : -1;
}

int BJC::WriteCommand(unsigned char command, int length, const void* data)
{
    BJCCommandWriter(transport_stream).WriteCommand(command, length, data);
    return 0;
}

ssize_t BJC::WriteHiLo(int value)
{
    return BJCCommandWriter(transport_stream).WriteHiLo(value);
}

ssize_t BJC::WriteLoHi(int value)
{
    return BJCCommandWriter(transport_stream).WriteLoHi(value);
}

int BJC::InitPrinter()
{
    BJCCommandWriter(transport_stream).InitPrinter(device_xres, device_yres);
    return 0;
}

ssize_t BJC::ExitPrinter()
{
    if (transport_stream == nullptr)
        return -1;
    return BJCCommandWriter(transport_stream).ExitPrinter();
}

ssize_t BJC::BeginPage()
{
    return BJCCommandWriter(transport_stream).BeginPage();
}

ssize_t BJC::EndPage()
{
    return BJCCommandWriter(transport_stream).EndPage();
}

int BJC::AdvancePaper(int rows)
{
    BJCCommandWriter(transport_stream).AdvancePaper(rows);
    return 0;
}

int BJC::AdvanceHead(int)
{
    return 0;
}

int BJC::CompressFrame(const unsigned char* src, int length, unsigned char* dst)
{
    return PackBits::Compress(src, length, dst);
}

int BJC::BuildScanLine(const unsigned char* row, int width, unsigned char* dst)
{
    ScanLinePacker packer(width);
    if (packer.InitCheck() != B_OK)
        return -1;
    return packer.BuildScanLine(row, dst);
}

status_t BJC::RasterizePage(BFile* spool_file, BMessage*)
{
    PageRecord record;
    status_t status = record.Read(spool_file);
    if (status != B_OK)
        return status;
    const float scale = float(double(device_xres) / kPointsPerInch);
    BRect bounds;
    status = PageBounds(record.Frame(), scale, &bounds);
    if (status != B_OK)
        return status;

    std::unique_ptr<BBitmap> bitmap(new (std::nothrow) BBitmap(bounds, B_RGB32, true, false));
    if (!bitmap || bitmap->InitCheck() != B_OK)
        return B_NO_MEMORY;
    // The page starts white. Filling the memory on all cores gives the same pixels as a
    // white FillRect through the view, in a fraction of the time.
    AdviseHugePages(bitmap->Bits(), size_t(bitmap->BitsLength()));
    ParallelFill(bitmap->Bits(), size_t(bitmap->BitsLength()), kWhite, count_idle_cores());
    status = DrawPictures(record, bitmap.get(), bounds, scale);
    if (status != B_OK)
        return status;
    // A page left over from a call without output is not leaked.
    delete page_bitmap;
    page_bitmap = bitmap.release();
    return B_OK;
}

status_t BJC::SendPage(int32 page)
{
    PageEncoder encoder(PixelsOf(*page_bitmap));
    const status_t status = encoder.Encode(count_idle_cores());
    if (status != B_OK)
        return status;
    BJCCommandWriter writer(transport_stream);
    if (page == 1)
        writer.InitPrinter(device_xres, device_yres);
    encoder.WritePage(writer);
    return writer.InitCheck();
}
