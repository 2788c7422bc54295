#include "PdfDocument.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>

#include <cairo.h>
#include <poppler.h>

#include <Bitmap.h>
#include <View.h>

#include "InputFile.h"
#include "pipeline/PageRasterizer.h"

namespace
{

void drop_message(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

// poppler tells of every flaw it works around in a PDF through GLib's log, in its own
// domain; a PDF it cannot print fails with an error of its own, so those messages are
// dropped, whatever G_MESSAGES_DEBUG asks for.
void quiet_poppler()
{
    static std::once_flag once;
    std::call_once(once, [] {
        g_log_set_handler("Poppler", GLogLevelFlags(G_LOG_LEVEL_MASK), drop_message, nullptr);
    });
}

// Whether the driver can print a page of that many points: its page bitmap holds the page.
bool fits_a_page_bitmap(double width, double height, uint32 dotsPerInch)
{
    BRect bounds;
    return PageRasterizer::PageBounds(BRect(0, 0, float(width), float(height)),
                                      PageRasterizer::ScaleFor(dotsPerInch), &bounds) == B_OK;
}

} // namespace

status_t PdfDocument::Open(std::shared_ptr<const std::vector<uint8>> bytes, uint32 dotsPerInch,
                           std::unique_ptr<Document>* document, std::string* error,
                           const PageGeometry* sheet)
{
    std::unique_ptr<PdfDocument> pdf(new PdfDocument(std::move(bytes), dotsPerInch));
    quiet_poppler();
    GError* gerror = nullptr;
    GBytes* data = g_bytes_new_static(pdf->fBytes->data(), pdf->fBytes->size());
    pdf->fDocument = poppler_document_new_from_bytes(data, nullptr, &gerror);
    g_bytes_unref(data);
    return Finish(std::move(pdf), gerror, sheet, document, error);
}

status_t PdfDocument::OpenFile(int fd, uint32 dotsPerInch, std::unique_ptr<Document>* document,
                               std::string* error, const PageGeometry* sheet)
{
    std::unique_ptr<PdfDocument> pdf(new PdfDocument(nullptr, dotsPerInch));
    struct stat st = {};
    if (fstat(fd, &st) != 0) {
        *error = std::string("cannot read the PDF: ") + strerror(errno);
        return B_ERROR;
    }
    quiet_poppler();
    GError* gerror = nullptr;
    // The same file reopened with a stream of its own, which poppler reads in far fewer calls
    // than it reads a descriptor it is given.
    GFile* file = g_file_new_for_path(path_of_descriptor(fd).c_str());
    if (GFileInputStream* stream = g_file_read(file, nullptr, nullptr); stream != nullptr) {
        pdf->fDocument = poppler_document_new_from_stream(G_INPUT_STREAM(stream), st.st_size,
                                                          nullptr, nullptr, &gerror);
        g_object_unref(stream);
    } else if (int own = fcntl(fd, F_DUPFD_CLOEXEC, 0); own >= 0) {
        // poppler takes this descriptor and closes it with the document.
        pdf->fDocument = poppler_document_new_from_fd(own, nullptr, &gerror);
    }
    g_object_unref(file);
    return Finish(std::move(pdf), gerror, sheet, document, error);
}

// Checks the document poppler opened, or says why it did not.
status_t PdfDocument::Finish(std::unique_ptr<PdfDocument> pdf, GError* gerror,
                             const PageGeometry* sheet, std::unique_ptr<Document>* document,
                             std::string* error)
{
    if (pdf->fDocument == nullptr) {
        *error = std::string("not a readable PDF: ") +
                 (gerror != nullptr ? gerror->message : "poppler cannot open it");
        if (gerror != nullptr)
            g_error_free(gerror);
        return B_BAD_DATA;
    }
    int pages = poppler_document_get_n_pages(pdf->fDocument);
    if (pages <= 0) {
        *error = "the PDF has no pages";
        return B_BAD_DATA;
    }
    for (int i = 0; i < pages; i++) {
        PopplerPage* page = poppler_document_get_page(pdf->fDocument, i);
        double width = 0;
        double height = 0;
        if (page != nullptr) {
            poppler_page_get_size(page, &width, &height);
            g_object_unref(page);
        }
        if (!(width >= 1 && height >= 1)) {
            *error = "page " + std::to_string(i + 1) + " of the PDF has no printable size";
            return B_BAD_DATA;
        }
        if (!fits_a_page_bitmap(width, height, pdf->fDotsPerInch)) {
            char size[64];
            snprintf(size, sizeof(size), "%.1f x %.1f inches", width / 72, height / 72);
            *error = "page " + std::to_string(i + 1) + " of the PDF, " + size +
                     ", is too large to print at " + std::to_string(pdf->fDotsPerInch) + " dpi";
            return B_BAD_DATA;
        }
        const BRect own(0, 0, float(width), float(height));
        if (sheet == nullptr) {
            pdf->fPageRects.push_back(own);
            pdf->fPlacements.push_back(own);
            pdf->fFits.push_back(1);
            continue;
        }
        const BRect placed = sheet->FitInPrintable(float(width), float(height));
        const double fit = (placed.Width() + 1) / width;
        pdf->fPageRects.push_back(sheet->paper);
        pdf->fPlacements.push_back(BRect(placed.left, placed.top, float(placed.left + width * fit),
                                         float(placed.top + height * fit)));
        pdf->fFits.push_back(fit);
    }
    *document = std::move(pdf);
    return B_OK;
}

PdfDocument::PdfDocument(std::shared_ptr<const std::vector<uint8>> bytes, uint32 dotsPerInch)
    : fBytes(std::move(bytes)), fDotsPerInch(dotsPerInch), fScale(dotsPerInch / 72.0)
{
}

PdfDocument::~PdfDocument()
{
    if (fDocument != nullptr)
        g_object_unref(fDocument);
}

int32 PdfDocument::CountPages() const
{
    return int32(fPageRects.size());
}

BRect PdfDocument::PageRect(int32 index) const
{
    return fPageRects[index];
}

status_t PdfDocument::DrawPage(int32 index, BView* view)
{
    const BRect& rect = fPlacements[index];
    const double scale = fScale * fFits[index];
    int32 width = int32(std::lround(rect.Width() * fScale));
    int32 height = int32(std::lround(rect.Height() * fScale));
    // A new white bitmap for every page: the kit keeps the memory of the last one for it, and
    // makes it white on the idle cores.
    BBitmap bitmap(BRect(0, 0, float(width - 1), float(height - 1)), B_BITMAP_CLEAR_TO_WHITE,
                   B_RGB32);
    if (bitmap.InitCheck() != B_OK)
        return bitmap.InitCheck();

    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        static_cast<unsigned char*>(bitmap.Bits()), CAIRO_FORMAT_RGB24, width, height,
        bitmap.BytesPerRow());
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    // Crisp edges, as the kit draws everything else: a gray edge pixel only frays after
    // halftoning.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_font_options_t* fontOptions = cairo_font_options_create();
    cairo_font_options_set_antialias(fontOptions, CAIRO_ANTIALIAS_NONE);
    cairo_set_font_options(cr, fontOptions);
    cairo_font_options_destroy(fontOptions);
    PopplerPage* page = poppler_document_get_page(fDocument, index);
    if (page != nullptr) {
        poppler_page_render_for_printing(page, cr);
        g_object_unref(page);
    }
    status_t status = cairo_status(cr) == CAIRO_STATUS_SUCCESS ? B_OK : B_ERROR;
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    if (page == nullptr || status != B_OK)
        return B_BAD_DATA;

    // The bitmap covers its place one dot to one pixel at the driver's scale, from a whole
    // dot.
    const float left = float(std::round(rect.left * fScale) / fScale);
    const float top = float(std::round(rect.top * fScale) / fScale);
    view->DrawBitmap(
        &bitmap, bitmap.Bounds(),
        BRect(left, top, float(left + width / fScale - 1), float(top + height / fScale - 1)));
    return B_OK;
}
