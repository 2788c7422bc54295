/*
 * Turns the input documents into finished pages by the same path a print job takes: they are
 * spooled, read back page by page, drawn into a bitmap and, for the dots stage, halftoned. Run
 * drives this; open_spool supplies the stream, and write_raster and write_dots save a page as PNG.
 * The page bitmap is shared by the rasterizer, both encoders, the PNG writers and the window, so
 * drawing, encoding, writing and showing must keep that order. The first failure ends the run with
 * exit code 1, and PNGs of earlier pages stay written.
 */
#include "PreviewCommand.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>

#include <Bitmap.h>
#include <DataIO.h>
#include <File.h>
#include <OS.h>

#include "documents/Document.h"
#include "documents/DocumentType.h"
#include "documents/InputFile.h"
#include "host/addon/WindowAnswerer.h"
#include "host/images/PagePattern.h"
#include "host/images/PngWriter.h"
#include "host/spool/JobSettings.h"
#include "host/spool/JobSpooler.h"
#include "host/spool/SpoolCheck.h"
#include "host/terminal/HostMessages.h"
#include "pipeline/CartridgeChoice.h"
#include "pipeline/ColorPageEncoder.h"
#include "pipeline/JobPrintMode.h"
#include "pipeline/PageEncoder.h"
#include "pipeline/PageRasterizer.h"
#include "pipeline/PageRecord.h"
#include "pipeline/ToneCurve.h"
#include "printer/DefaultSettings.h"
#include "windows/BitmapWindow.h"

namespace
{

// The whole bitmap, in colour.
status_t write_raster(const BBitmap& bitmap, const PrintMode& mode, const std::string& path)
{
    PixelBuffer page = pixels_of(bitmap);
    int32 width = page.columns;
    int32 height = page.rows;
    PngWriter writer(path, width, height, PngWriter::Kind::Rgb, mode.xres, mode.yres);
    std::vector<uint8> row(size_t(width) * 3);
    // The writer's state is tested before each row, so a failed writer ends the loop early and the
    // caller learns the outcome from Finish.
    for (int32 y = 0; y < height && writer.InitCheck() == B_OK; y++) {
        const uint8* pixel = page.Row(y);
        for (int32 x = 0; x < width; x++, pixel += 4) {
            // The bitmap keeps four bytes a pixel with blue first, while the PNG row wants red
            // first, so the bytes are taken in reverse and the fourth is dropped: 10, 20, 30, 255
            // becomes 30, 20, 10.
            row[x * 3 + 0] = pixel[2];
            row[x * 3 + 1] = pixel[1];
            row[x * 3 + 2] = pixel[0];
        }
        writer.WriteRow(row.data());
    }
    return writer.Finish();
}

// Only the area the printer gets, W - 1 columns of H - 1 rows, with the dots the driver's
// encoder sends; a page without such an area is one white dot.
status_t write_dots(const PageEncoder& encoder, const BBitmap& bitmap, const PrintMode& mode,
                    const std::string& path)
{
    const PixelBuffer page = pixels_of(bitmap);
    const int32 columns = page.ProcessedColumns();
    const int32 rows = page.ProcessedRows();
    // PNG does not allow a width or height of 0, hence the minimum of 1 for each.
    PngWriter writer(path, std::max(columns, int32(1)), std::max(rows, int32(1)),
                     PngWriter::Kind::Bilevel, mode.xres, mode.yres);
    if (columns == 0 || rows == 0) {
        // One bit a dot, rounded up to whole bytes: 1 column takes 1 byte, 9 columns take 2. Zero
        // bits are white here.
        const std::vector<uint8> blank((size_t(std::max(columns, int32(1))) + 7) / 8, 0);
        for (int32 y = 0; y < std::max(rows, int32(1)); y++)
            writer.WriteRow(blank.data());
    } else {
        // The rows come out of the encoder already packed, so its Encode must have succeeded
        // first; Run sees to that before it calls here.
        encoder.ForEachPackedRow(
            [&](int32, const unsigned char* packed) { return writer.WriteRow(packed); });
    }
    return writer.Finish();
}

// Where the pages come from: a spool file given as input, read from its file, or one in
// memory that the documents are spooled into first, so that the preview reads exactly what
// the driver would.
status_t open_spool(const std::vector<InputFile>& files, const SheetChoice& sheet,
                    const BMessage& settings, std::unique_ptr<BPositionIO>* spool,
                    std::string* error)
{
    // Only a lone spool file is used as it is, and then the sheet and settings do not touch its
    // pages here. With two or more inputs each one, even a spool file, goes to Document::OpenAll.
    if (files.size() == 1 && sniff_document_type(files[0].Bytes()) == DocumentType::Spool) {
        auto file = std::make_unique<BFile>(files[0].DescriptorPath().c_str(), B_READ_ONLY);
        if (file->InitCheck() != B_OK) {
            *error = files[0].DisplayName() + ": " + strstatus(file->InitCheck());
            return file->InitCheck();
        }
        *spool = std::move(file);
        return B_OK;
    }
    // The pages are laid out with the geometry of the very settings the spooler is given below, so
    // layout and job agree.
    PageGeometry geometry = PageGeometry::FromSettings(settings);
    std::vector<std::unique_ptr<Document>> documents;
    if (Document::OpenAll(files, geometry, kDefaultDotsPerInch, &documents, error,
                          sheet.Layout()) != B_OK)
        return B_BAD_DATA;
    auto memory = std::make_unique<BMallocIO>();
    // The spooler works on a bare pointer while memory keeps ownership. Handing memory to the
    // caller at the end moves only the ownership, not the object, so that pointer stays valid
    // until the spooler is gone.
    JobSpooler spooler(memory.get(), "preview", settings);
    status_t status = spooler.InitCheck();
    // Names are paired with documents by index, which relies on OpenAll giving one document for
    // each file in the same order. The first failure stops the loop and also skips Commit.
    for (size_t i = 0; i < documents.size() && status == B_OK; i++)
        status = spooler.AddDocument(*documents[i], files[i].DisplayName());
    if (status == B_OK)
        status = spooler.Commit();
    if (status != B_OK) {
        *error = std::string("cannot spool the documents: ") + strstatus(status);
        return status;
    }
    *spool = std::move(memory);
    return B_OK;
}

} // namespace

int PreviewCommand::Run() const
{
    std::vector<InputFile> files;
    for (const std::string& path : inputs) {
        InputFile file(path);
        if (file.Read(InputFile::Content::Document) != B_OK) {
            report_error("%s: %s", file.DisplayName().c_str(), file.ErrorText().c_str());
            return 1;
        }
        files.push_back(std::move(file));
    }
    // Tested before any page is spooled or drawn, so a missing display costs no rendering and
    // leaves no PNGs behind.
    if (window && WindowAnswerer::DisplayIsHeadless()) {
        report_error("--window needs a display: set DISPLAY");
        return 1;
    }
    std::string error;
    BMessage settings = JobSettings::Defaults();
    if (sheet.Apply(&settings, &error) != B_OK ||
        printing.Apply(&settings, nullptr, &error) != B_OK) {
        report_error("%s", error.c_str());
        return 1;
    }
    // Without a printer there is no model: a cartridge is checked against the catalog's.
    const Cartridge* chosen = nullptr;
    if (!cartridge.empty() &&
        choose_cartridge(nullptr, cartridge, colorMode, &chosen, &error) != B_OK) {
        report_error("%s", error.c_str());
        return 1;
    }
    // Must come before job_print_mode, which reads the mode out of these settings. Monochrome
    // writes nothing and leaves the defaults as they are.
    if (colorMode == ColorMode::kColor)
        set_color_mode(&settings, ColorMode::kColor);
    // A spool file given as input previews as the driver prints it with those choices.
    const PrintMode mode = job_print_mode(settings);
    std::optional<ToneCurve> tone;
    if (mode.tone)
        tone.emplace(*mode.tone);
    std::unique_ptr<BPositionIO> spool;
    std::vector<off_t> pageStarts;
    // The check runs only on a spool that opened, and fills pageStarts with the offset of each
    // page; error holds the text of whichever step failed.
    if (open_spool(files, sheet, settings, &spool, &error) != B_OK ||
        check_spool_file(spool.get(), &pageStarts, &error) != B_OK) {
        report_error("%s", error.c_str());
        return 1;
    }
    const int32 pageCount = int32(pageStarts.size());
    PagePattern pattern(outputPattern);
    for (int32 page = 1; page <= pageCount; page++) {
        PageRecord record;
        std::unique_ptr<BBitmap> bitmap;
        // Pages are counted from 1 but offsets from 0, so page 1 starts at pageStarts[0]. The seek
        // is needed because the check and earlier pages have moved the stream.
        spool->Seek(pageStarts[size_t(page - 1)], SEEK_MODE_SET);
        if (record.Read(spool.get()) != B_OK) {
            report_error("page %d of the spool file is damaged", int(page));
            return 1;
        }
        // The tone curve is applied only for the dots stage; the raster stage shows the page
        // without it, and a mode without a curve passes null.
        if (status_t status =
                PageRasterizer::Rasterize(record, mode.xres, mode.yres,
                                          stage == Stage::Dots && tone ? &*tone : nullptr, &bitmap);
            status != B_OK) {
            report_error("page %d cannot be drawn: %s", int(page), strstatus(status));
            return 1;
        }
        report_progress("preview: page %d of %d", int(page), int(pageCount));
        // Both encoders are set up over the same pixels, but at most one of them encodes the page.
        PageEncoder encoder(pixels_of(*bitmap));
        // A colour page's encoder leaves its dots, each ink over white, in the bitmap.
        ColorPageEncoder colorEncoder(pixels_of(*bitmap), mode.color.value_or(ColorPrinting()),
                                      ColorPageEncoder::PageAfterwards::kDots);
        const bool inColor = mode.color.has_value();
        // For the raster stage the test stops at its first part, so neither encoder runs and the
        // bitmap stays as it was drawn.
        if (stage == Stage::Dots && (inColor ? colorEncoder.Encode(count_available_cores())
                                             : encoder.Encode(count_available_cores())) != B_OK) {
            report_error("page %d cannot be halftoned: out of memory", int(page));
            return 1;
        }
        if (!outputPattern.empty()) {
            std::string path = pattern.PathFor(page, pageCount);
            // Monochrome dots are fetched from the encoder, whereas colour dots already lie in the
            // bitmap, so a colour page is written with write_raster in both stages.
            status_t status = stage == Stage::Dots && !inColor
                                  ? write_dots(encoder, *bitmap, mode, path)
                                  : write_raster(*bitmap, mode, path);
            if (status != B_OK) {
                report_error("%s: %s", path.c_str(), strstatus(status));
                return 1;
            }
        }
        if (window) {
            std::string title = "Page " + std::to_string(page) + " of " + std::to_string(pageCount);
            (new BitmapWindow(title.c_str(), bitmap.get()))->Go();
        }
    }
    return 0;
}
