#include "DocumentFilter.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <deque>
#include <future>
#include <string>
#include <system_error>

#include <Bitmap.h>

#include "DeviceStream.h"
#include "DocumentFormat.h"
#include "DriverCatalog.h"
#include "JobCartridge.h"
#include "JobCompletion.h"
#include "JobFailure.h"
#include "OptionsPrintMode.h"
#include "PrintableArea.h"
#include "documents/ImageDocument.h"
#include "documents/InputFile.h"
#include "documents/PdfDocument.h"
#include "documents/TextDocument.h"
#include "pipeline/JobWriter.h"
#include "pipeline/PageRasterizer.h"
#include "pipeline/ToneCurve.h"

namespace
{

// The sheet the job asks for, in points, with the model's printable area inside it.
PageGeometry SheetOf(const pappl_pr_options_t& options, const Margins& margins)
{
    // Media sizes come in hundredths of a millimetre, 2540 to the inch: a width of 21000 gives
    // about 595.3 points.
    const float width = float(options.media.size_width * 72.0 / 2540);
    const float height = float(options.media.size_length * 72.0 / 2540);
    PageGeometry geometry;
    // A size under one point keeps the geometry's default paper.
    if (width >= 1 && height >= 1)
        geometry.paper = BRect(0, 0, width, height);
    const BRect& paper = geometry.paper;
    geometry.printable =
        BRect(float(margins.left), float(margins.top), paper.right - float(margins.right),
              paper.bottom - float(margins.bottom));
    return geometry;
}

// A PDF is opened once for each page drawn at a time, as a poppler document draws one page
// at a time; plain text, cheap to draw, once.
constexpr size_t kPdfPagesAtATime = 3;

status_t OpenDocuments(DocumentType type, const InputFile& file, const PageGeometry& sheet,
                       uint32 dotsPerInch, std::vector<std::unique_ptr<Document>>* documents,
                       std::string* error)
{
    if (type == DocumentType::Png || type == DocumentType::Jpeg) {
        // Fitted to the whole sheet, as `stipple print`'s page settings have it; what falls
        // outside the printable area is whited as on every page.
        PageGeometry whole = sheet;
        whole.printable = sheet.paper;
        std::unique_ptr<Document> document;
        const status_t status =
            type == DocumentType::Png
                ? ImageDocument::OpenPng(file.Bytes(), whole, &document, error)
                : ImageDocument::OpenJpeg(file.Bytes(), whole, &document, error);
        if (status == B_OK)
            documents->push_back(std::move(document));
        return status;
    }
    if (type != DocumentType::Pdf) {
        documents->push_back(std::make_unique<TextDocument>(file.Bytes(), sheet));
        return B_OK;
    }
    while (documents->size() < kPdfPagesAtATime) {
        std::unique_ptr<Document> document;
        if (status_t status =
                PdfDocument::OpenFile(file.Descriptor(), dotsPerInch, &document, error);
            status != B_OK)
            return status;
        documents->push_back(std::move(document));
    }
    return B_OK;
}

// How a job's pages are drawn: at its resolution, or, at 720 x 360 dpi, at 360 dpi and
// widened as the driver widens its pages, with the tone curve applied on the way, as the
// driver applies it, rather than by the job writer.
class PageDrawing
{
public:
    explicit PageDrawing(const PrintMode& mode) : fMode(mode), fWidened(mode.xres == 2 * mode.yres)
    {
        if (fWidened && fMode.tone) {
            fTone.emplace(*fMode.tone);
            fMode.tone.reset();
        }
    }

    // The resolution the documents draw at, both ways.
    uint32 DotsPerInch() const { return fWidened ? fMode.yres : fMode.xres; }
    // The mode the drawn pages are sent in.
    const PrintMode& SentMode() const { return fMode; }

    status_t Draw(Document& document, int32 index, std::unique_ptr<BBitmap>* page) const
    {
        std::unique_ptr<BBitmap> drawn;
        const status_t status = document.RasterizePage(index, DotsPerInch(), &drawn);
        if (status != B_OK || !fWidened) {
            *page = std::move(drawn);
            return status;
        }
        return PageRasterizer::Widen(*drawn, fTone ? &*fTone : nullptr, page);
    }

private:
    PrintMode fMode;
    bool fWidened;
    std::optional<ToneCurve> fTone;
};

// A page drawn by a thread of its own while the pages before it are sent.
struct DrawnPage {
    // Stays an error until the drawing has set its result.
    status_t status = B_ERROR;
    std::unique_ptr<BBitmap> bitmap;
};

std::future<DrawnPage> StartDrawing(Document& document, int32 index, const PageDrawing& drawing)
{
    auto draw = [&document, index, &drawing] {
        DrawnPage page;
        page.status = drawing.Draw(document, index, &page.bitmap);
        return page;
    };
    try {
        return std::async(std::launch::async, draw);
    } catch (const std::system_error&) {
        // No thread to be had: the page is drawn when it is asked for.
        return std::async(std::launch::deferred, draw);
    }
}

// Prints the pages of the job's page ranges; the first failure ends the job. The pages are
// drawn as many at a time as there are documents, each document drawing every so many
// pages, while the page pipeline sends the pages drawn before them in order.
bool PrintPages(pappl_job_t* job, const std::vector<std::unique_ptr<Document>>& documents,
                const PrinterModel& model, const pappl_pr_options_t& options,
                const PageDrawing& drawing, JobWriter& output)
{
    const Document& layout = *documents.front();
    const int32 count = layout.CountPages();
    const int32 first = std::max<int32>(1, int32(std::min<unsigned>(options.first_page, INT_MAX)));
    const int32 last =
        std::min<int32>(count, int32(std::min<unsigned>(options.last_page, INT_MAX)));
    papplJobSetImpressions(job, std::max(last - first + 1, 0) * std::max(options.copies, 1));
    std::deque<std::future<DrawnPage>> pending;
    int32 nextToDraw = first;
    // The page i + n is drawn by the document that drew page i, once page i is taken.
    auto drawAhead = [&] {
        while (nextToDraw <= last && pending.size() < documents.size()) {
            Document& document = *documents[size_t(nextToDraw - first) % documents.size()];
            pending.push_back(StartDrawing(document, nextToDraw - 1, drawing));
            nextToDraw++;
        }
    };
    drawAhead();
    for (int32 page = first; page <= last; page++) {
        DrawnPage drawn = pending.front().get();
        pending.pop_front();
        if (papplJobIsCanceled(job))
            return true;
        if (drawn.status != B_OK) {
            const std::string message = "Page " + std::to_string(page) + " cannot be drawn.";
            return fail_job(job, drawn.status == B_NO_MEMORY ? B_NO_MEMORY : B_BAD_DATA,
                            message.c_str());
        }
        drawAhead();
        const BRect sheet = layout.PageRect(page - 1);
        const PixelBuffer pixels = pixels_of(*drawn.bitmap);
        const PrintMode& mode = drawing.SentMode();
        PrintableArea::ForSheet(sheet.Width(), sheet.Height(), model.margins, int(mode.xres),
                                int(mode.yres))
            .Blank(pixels);
        const status_t sent = output.SendPage(pixels, [job] { return papplJobIsCanceled(job); });
        drawn.bitmap.reset();
        if (sent == B_CANCELED)
            return true;
        if (sent != B_OK)
            return fail_job(job, B_IO_ERROR, "The page could not be sent to the printer.");
        papplJobSetImpressionsCompleted(job, 1);
    }
    return true;
}

} // namespace

void DocumentFilter::Install(pappl_system_t* system)
{
    for (const char* format : {DocumentFormat::kPdf, DocumentFormat::kText, DocumentFormat::kPng,
                               DocumentFormat::kJpeg, DocumentFormat::kUnknown})
        papplSystemAddMIMEFilter(system, format, DocumentFormat::kDriverFormat, Print, nullptr);
}

bool DocumentFilter::Print(pappl_job_t* job, pappl_device_t* device, void*)
{
    const PrinterModel* model = DriverCatalog::ModelOf(papplJobGetPrinter(job));
    if (model == nullptr)
        return fail_job(job, B_ERROR, "The printer has no BJC model.");
    const char* format = papplJobGetFormat(job);
    const char* filename = papplJobGetFilename(job);
    // PAPPL lets go of the file of a job cancelled as it starts.
    if (format == nullptr || filename == nullptr)
        return fail_job(job, B_CANCELED, "The job has no document left to print.");
    // A PDF is left in PAPPL's file of the job, which poppler reads as each page needs it; of
    // a file whose first bytes show no document, nothing more is read.
    InputFile file(filename);
    const status_t read =
        file.Read(strcmp(format, DocumentFormat::kPdf) == 0 ? InputFile::Content::Pdf
                                                            : InputFile::Content::Document);
    if (read != B_OK && read != B_BAD_TYPE)
        return fail_job(job, B_BAD_DATA,
                        ("The document cannot be read: " + file.ErrorText()).c_str());
    DocumentType type;
    std::string problem;
    if (DocumentFormat::Check(
            format, read == B_OK ? sniff_document_type(file.Bytes()) : DocumentType::Unknown, &type,
            &problem) != B_OK)
        return fail_job(job, B_BAD_TYPE, problem.c_str());

    pappl_pr_options_t* options = papplJobCreatePrintOptions(job, 0, false);
    if (options == nullptr)
        return fail_job(job, B_NO_MEMORY, "No memory for the job's options.");
    std::vector<std::unique_ptr<Document>> documents;
    std::string error;
    bool printed = false;
    PrintMode mode = print_mode_of(*options, *model);
    if (check_job_media(*options, *model, &error) != B_OK ||
        print_with_job_cartridge(job, *options, *model, &mode, &error) != B_OK) {
        papplJobDeletePrintOptions(options);
        return fail_job(job, B_BAD_VALUE, (error + ".").c_str());
    }
    const PageDrawing drawing(mode);
    if (OpenDocuments(type, file, SheetOf(*options, model->margins), drawing.DotsPerInch(),
                      &documents, &error) != B_OK) {
        fail_job(job, B_BAD_DATA, ("The document cannot be printed: " + error + ".").c_str());
    } else {
        DeviceStream stream(device);
        JobWriter output(&stream, drawing.SentMode(), EncodingThreads::kAllIdleCores);
        printed = output.SetCopies(options->copies, Collation::kCollated) == B_OK
                      ? PrintPages(job, documents, *model, *options, drawing, output)
                      : fail_job(job, B_NO_MEMORY, "No temporary file for the copies.");
        printed = printed && complete_job(job, output, stream);
    }
    papplJobDeletePrintOptions(options);
    return printed;
}
