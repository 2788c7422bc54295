/*
 * Checks that a document page rasterized directly has the same pixels as the same page sent
 * through a spool. Each case holds an opened document and a resolution. For each of its pages the
 * test calls RasterizePage, then builds the reference by spooling the page into memory, reading
 * the record back and rasterizing that, and compares the two bitmaps row by row. The PDF input is
 * drawn with cairo while the test runs, and the text input is generated too. A second test covers
 * a page whose bitmap would be too large.
 */
#include <gtest/gtest.h>

#include <cairo-pdf.h>
#include <cairo.h>

#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include <Bitmap.h>
#include <DataIO.h>
#include <Message.h>
#include <PrintJob.h>
#include <SpoolFormat.h>

#include "documents/Document.h"
#include "documents/InputFile.h"
#include "documents/TestPageDocument.h"
#include "documents/TextDocument.h"
#include "pipeline/PageRasterizer.h"
#include "pipeline/PageRecord.h"

namespace
{

// The page as the driver sees it: spooled, read back as a page record and rasterized.
std::unique_ptr<BBitmap> spooled_and_rasterized(Document& document, int32 index, uint32 dotsPerInch)
{
    BMallocIO spool;
    BPrintJob job("page");
    job.SetSettings(new BMessage());
    job.SetSpoolTarget(&spool);
    job.BeginJob();
    EXPECT_EQ(document.SpoolPage(index, &job), B_OK);
    EXPECT_EQ(job.CommitJob(), B_OK);
    // Writing leaves the position at the end of the spool, so it goes back to the start before
    // anything is read.
    spool.Seek(0, SEEK_SET);
    BSpoolReader reader(&spool);
    spool_header header;
    BMessage settings;
    PageRecord record;
    // The parts are read in the order the spool holds them: header, settings, page record. The
    // record reads from the spool itself, not through the reader, so it relies on the position
    // being just past the settings.
    EXPECT_EQ(reader.ReadHeader(&header), B_OK);
    EXPECT_EQ(reader.ReadSettings(&settings), B_OK);
    EXPECT_EQ(record.Read(&spool), B_OK);
    std::unique_ptr<BBitmap> page;
    EXPECT_EQ(PageRasterizer::Rasterize(record, PageRasterizer::ScaleFor(dotsPerInch), &page),
              B_OK);
    return page;
}

// Whether both bitmaps have the same size and the same pixels, row by row.
void expect_same_pixels(const BBitmap& expected, const BBitmap& actual, const std::string& name)
{
    // Equal bounds and row lengths are required first, because the loop below uses the expected
    // bitmap's sizes to step through both buffers. An ASSERT here ends only this function; the
    // caller goes on with its next page.
    ASSERT_EQ(expected.Bounds(), actual.Bounds()) << name;
    ASSERT_EQ(expected.BytesPerRow(), actual.BytesPerRow()) << name;
    const auto* want = static_cast<const uint8*>(expected.Bits());
    const auto* got = static_cast<const uint8*>(actual.Bits());
    const int32 bytesPerRow = expected.BytesPerRow();
    for (int32 y = 0; y < expected.BitsLength() / bytesPerRow; y++)
        ASSERT_EQ(memcmp(want + y * bytesPerRow, got + y * bytesPerRow, size_t(bytesPerRow)), 0)
            << name << ": row " << y;
}

// A letter page of text, shapes, a gray ramp and a photo-like picture, as a PDF.
std::string write_pdf(const std::string& path)
{
    cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), 612, 792);
    cairo_t* cr = cairo_create(surface);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 18);
    cairo_move_to(cr, 72, 100);
    cairo_show_text(cr, "A page drawn straight onto its bitmap.");
    // 6.3 is slightly more than a full turn (about 6.283), so the arc closes into a whole disc.
    cairo_arc(cr, 300, 400, 120, 0, 6.3);
    cairo_fill(cr);
    for (int i = 0; i < 50; i++) {
        cairo_set_source_rgb(cr, i / 50.0, i / 50.0, i / 50.0);
        cairo_rectangle(cr, 72 + i * 9, 600, 9, 80);
        cairo_fill(cr);
    }
    cairo_surface_t* photo = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 64, 64);
    uint32* pixels = reinterpret_cast<uint32*>(cairo_image_surface_get_data(photo));
    // The product wraps at 32 bits and its upper 24 bits become the colour, which gives a noisy
    // picture that is the same on every run; pixel 1 is 0x9E3779. Plain indexing works because a
    // row of 64 four-byte pixels has no padding.
    for (int i = 0; i < 64 * 64; i++)
        pixels[i] = uint32((i * 2654435761u) >> 8) & 0xffffff;
    // Cairo has to be told that the pixels were written behind its back before the surface is used
    // as a source.
    cairo_surface_mark_dirty(photo);
    cairo_set_source_surface(cr, photo, 420, 120);
    cairo_paint(cr);
    cairo_show_page(cr);
    // The context holds references to both surfaces, so the PDF is finished only once the context
    // and then the surface are released. The caller reads the file right after this returns.
    cairo_destroy(cr);
    cairo_surface_destroy(photo);
    cairo_surface_destroy(surface);
    return path;
}

std::vector<uint8> text_bytes()
{
    std::string text;
    for (int line = 0; line < 80; line++)
        text += "Line " + std::to_string(line) + " of plain text, in the fixed font.\n";
    return std::vector<uint8>(text.begin(), text.end());
}

TEST(DocumentRaster, DrawsEachKindOfPageAsTheSpooledPageRasterizes)
{
    // The process id keeps test processes that run at the same time from sharing a file.
    const std::string pdfPath =
        write_pdf(testing::TempDir() + "raster-" + std::to_string(getpid()) + ".pdf");
    InputFile pdfFile(pdfPath);
    ASSERT_EQ(pdfFile.Read(InputFile::Content::Document), B_OK);
    unlink(pdfPath.c_str());

    PageGeometry geometry;
    geometry.printable = BRect(18, 18, 594, 774);
    struct Case {
        const char* name;
        uint32 dotsPerInch;
        std::unique_ptr<Document> document;
    };
    // The order matters: the check at the end of the test takes cases[1] to be the PDF opened for
    // 180 dpi.
    std::vector<Case> cases;
    for (uint32 dotsPerInch : {360u, 180u}) {
        std::unique_ptr<Document> pdf;
        std::string error;
        ASSERT_EQ(Document::Open(pdfFile, geometry, dotsPerInch, &pdf, &error), B_OK) << error;
        cases.push_back({"PDF", dotsPerInch, std::move(pdf)});
    }
    cases.push_back({"text", 360, std::make_unique<TextDocument>(text_bytes(), geometry)});
    for (ColorMode mode : {ColorMode::kMonochrome, ColorMode::kColor})
        cases.push_back({mode == ColorMode::kColor ? "colour test page" : "test page", 360,
                         std::make_unique<TestPageDocument>("desk", "BJC-600", geometry, mode)});

    for (Case& c : cases) {
        const std::string name = std::string(c.name) + " at " + std::to_string(c.dotsPerInch);
        for (int32 index = 0; index < c.document->CountPages(); index++) {
            std::unique_ptr<BBitmap> direct;
            ASSERT_EQ(c.document->RasterizePage(index, c.dotsPerInch, &direct), B_OK) << name;
            std::unique_ptr<BBitmap> replayed =
                spooled_and_rasterized(*c.document, index, c.dotsPerInch);
            // The helper's EXPECTs do not stop it, so a failed replay can come back null and must
            // end the test before it is dereferenced.
            ASSERT_NE(replayed, nullptr) << name;
            expect_same_pixels(*replayed, *direct, name);
        }
    }
    // The PDF is rendered at the resolution it is opened for: its page bitmap is the letter
    // sheet at 180 dpi, not a 360 dpi rendering scaled down.
    std::unique_ptr<BBitmap> page;
    ASSERT_EQ(cases[1].document->RasterizePage(0, 180, &page), B_OK);
    // 612 * 180 / 72 = 1530 and 792 * 180 / 72 = 1980.
    EXPECT_EQ(page->Bounds(), BRect(0, 0, 1530, 1980));
}

TEST(DocumentRaster, RefusesAPageTooLargeForABitmap)
{
    PageGeometry geometry;
    // 400 inches a side is 144000 dots at 360 dpi, so over 20 billion pixels, more than a 32-bit
    // count can hold. The refusal must also leave the page pointer null.
    geometry.paper = geometry.printable = BRect(0, 0, 72 * 400, 72 * 400);
    TextDocument document(text_bytes(), geometry);
    std::unique_ptr<BBitmap> page;
    EXPECT_EQ(document.RasterizePage(0, 360, &page), B_BAD_DATA);
    EXPECT_EQ(page, nullptr);
}

} // namespace
