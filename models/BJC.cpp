/*
 * Prints one page at a time: a page record is read from the spool file, drawn into a bitmap and
 * handed to the job writer, which sends it over the transport. PrintPage drives this and must take
 * the job's mode first, because drawing and sending both use the resolution and tone it leaves in
 * the object. The command methods each wrap transport_stream in a short-lived writer, so no writer
 * state carries over from one call to the next.
 */
#include "BJC.h"

#include <memory>
#include <optional>

#include <Bitmap.h>
#include <File.h>

#include "catalog/ModelFiles.h"
#include "pipeline/BJCCommandWriter.h"
#include "pipeline/CartridgeChoice.h"
#include "pipeline/ColorMode.h"
#include "pipeline/JobPrintMode.h"
#include "pipeline/JobWriter.h"
#include "pipeline/PackBits.h"
#include "pipeline/PageRasterizer.h"
#include "pipeline/PageRecord.h"
#include "pipeline/ScanLinePacker.h"
#include "pipeline/ToneCurve.h"

BJC::BJC(std::vector<MediaType> media) : fMedia(std::move(media))
{
    // Holds until a job's settings replace it in PrintPage; a page printed without settings keeps
    // whatever resolution is set at the time.
    device_xres = kBJCResolution;
    device_yres = kBJCResolution;
}

BJC::~BJC()
{
    delete page_bitmap;
    // The reset sequence needs the stream, so it goes out before the transport is closed.
    if (transport_stream != nullptr) {
        ExitPrinter();
        CloseTransport();
    }
}

status_t BJC::PrintPage(BFile* spool_file, BMessage* job_settings, int32 page, int32)
{
    status_t status = B_OK;
    if (job_settings != nullptr) {
        fMode = job_print_mode(*job_settings, fMedia);
        device_xres = fMode.xres;
        device_yres = fMode.yres;
        // A colour mode, inks, cartridge or medium no job has (or the model lacks) fail the
        // job rather than print it otherwise, and so does a colour job on a black cartridge.
        std::optional<ColorPrinting> color;
        // The values looked up here are not used further; only the status counts. Each check runs
        // only while the earlier ones passed, so the first error is the one kept.
        const Cartridge* cartridge = nullptr;
        const MediaType* medium = nullptr;
        status = job_media_of(*job_settings, fMedia, &medium);
        if (status == B_OK)
            status = color_printing_of(*job_settings, &color);
        if (status == B_OK)
            status = cartridge_of(*job_settings, &cartridge);
    }
    if (status == B_OK)
        status = RasterizePage(spool_file, job_settings);
    // SendPage dereferences page_bitmap, which is certain to be set only after RasterizePage has
    // succeeded.
    if (status == B_OK)
        status = SendPage(page);
    // Runs on failure too, so no bitmap outlives its page; the null keeps the destructor from
    // deleting it again.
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
    BJCCommandWriter(transport_stream)
        .InitPrinter(PrintMode{device_xres, device_yres, fMode.method, fMode.tone, fMode.color});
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

// Sends nothing and ignores its argument.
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
    ScanLinePacker packer(width, PixelLayout::kBGRX32);
    if (packer.InitCheck() != B_OK)
        return -1;
    return packer.BuildScanLine(row, dst);
}

status_t BJC::RasterizePage(BFile* spool_file, BMessage*)
{
    PageRecord record;
    status_t status = record.Read(spool_file, PictureHolding::LargeFromStream);
    if (status != B_OK)
        return status;
    // Owns the new bitmap until drawing has succeeded; an early return leaves page_bitmap as it
    // was.
    std::unique_ptr<BBitmap> bitmap;
    // The page is toned as it is drawn, and sent without the tone.
    std::optional<ToneCurve> tone;
    if (fMode.tone && TonesWhileDrawing())
        tone.emplace(*fMode.tone);
    status = PageRasterizer::Rasterize(record, device_xres, device_yres, tone ? &*tone : nullptr,
                                       &bitmap);
    if (status != B_OK)
        return status;
    // A page left over from a call without output is not leaked.
    delete page_bitmap;
    page_bitmap = bitmap.release();
    return B_OK;
}

// The tone must be applied once. With a tone set and no colour mode, RasterizePage has already
// applied it, so the mode passed on carries none; with kGrays the page was drawn untoned and the
// tone goes along here.
status_t BJC::SendPage(int32 page)
{
    BJCCommandWriter writer(transport_stream);
    return JobWriter::WritePage(
        pixels_of(*page_bitmap), page == 1 ? CopyStart::kFirstPage : CopyStart::kLaterPage,
        PrintMode{device_xres, device_yres, fMode.method,
                  TonesWhileDrawing() ? std::nullopt : fMode.tone, fMode.color},
        writer);
}

bool BJC::TonesWhileDrawing() const
{
    return !fMode.color || fMode.color->tones != PageTones::kGrays;
}
