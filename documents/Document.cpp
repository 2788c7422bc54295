/*
 * Opens files as documents and puts their pages into a print job or onto a bitmap. Open decides
 * whether the sheet is turned, OpenOn picks the document class from the file's bytes, and OpenAll
 * runs Open over a list. Both kinds of output end in the virtual DrawPage: SpoolPage reaches it
 * through PageView::Draw while the job records, and RasterizePage calls it directly on a view
 * attached to a bitmap.
 */
#include "Document.h"

#include <algorithm>
#include <new>

#include <Bitmap.h>
#include <InterfaceDefs.h>
#include <Message.h>
#include <Picture.h>
#include <PrintJob.h>
#include <Region.h>
#include <View.h>

#include "DocumentType.h"
#include "ImageDocument.h"
#include "InputFile.h"
#include "PdfDocument.h"
#include "TextDocument.h"
#include "TurnedDocument.h"
#include "pipeline/PageRasterizer.h"

namespace
{

// A document's page as a view, drawn when the print job records it or onto a page bitmap.
class PageView : public BView
{
public:
    PageView(Document& document, int32 index, BRect rect)
        : BView(rect, "page", B_FOLLOW_ALL_SIDES, B_WILL_DRAW), fDocument(document), fIndex(index)
    {
    }

    void Draw(BRect) override { fStatus = fDocument.DrawPage(fIndex, this); }
    status_t Status() const { return fStatus; }

private:
    Document& fDocument;
    int32 fIndex;
    // Keeps DrawPage's result because Draw returns nothing; it stays B_OK until Draw has run.
    status_t fStatus = B_OK;
};

} // namespace

PageGeometry PageGeometry::FromSettings(const BMessage& settings)
{
    PageGeometry geometry;
    BRect paper;
    BRect printable;
    // The paper is settled first, since the printable area is clipped against it below.
    if (settings.FindRect("paper_rect", &paper) == B_OK && paper.IsValid() && paper.Width() >= 1 &&
        paper.Height() >= 1)
        geometry.paper = paper;
    // A printable area reaching past the paper is cut to it; one that misses the paper altogether
    // gives way to the whole sheet.
    if (settings.FindRect("printable_rect", &printable) == B_OK && printable.IsValid() &&
        (printable & geometry.paper).IsValid())
        geometry.printable = printable & geometry.paper;
    else
        geometry.printable = geometry.paper;
    return geometry;
}

PageGeometry PageGeometry::Turned() const
{
    const float width = paper.Width();
    const float height = paper.Height();
    PageGeometry turned;
    turned.paper = BRect(0, 0, height, width);
    // Margins move with their edges: bottom becomes left, left becomes top, top becomes right.
    // Paper (0, 0, 612, 792) with printable (10, 20, 600, 750) gives (42, 10, 772, 600).
    turned.printable =
        BRect(paper.bottom - printable.bottom, printable.left - paper.left,
              height - (printable.top - paper.top), width - (paper.right - printable.right));
    return turned;
}

BRect PageGeometry::FitInPrintable(float width, float height) const
{
    // Width and height are divisors and must be above zero. A 300 x 200 picture in the printable
    // area (0, 0, 599, 799) gets the scale min(2, 4) = 2 and lands at (0, 200, 599, 599).
    const float areaWidth = printable.Width() + 1;
    const float areaHeight = printable.Height() + 1;
    const float scale = std::min(areaWidth / width, areaHeight / height);
    const float left = printable.left + (areaWidth - width * scale) / 2;
    const float top = printable.top + (areaHeight - height * scale) / 2;
    return BRect(left, top, left + width * scale - 1, top + height * scale - 1);
}

status_t Document::Open(const InputFile& file, const PageGeometry& geometry, uint32 dotsPerInch,
                        std::unique_ptr<Document>* document, std::string* error,
                        const PageLayout& layout)
{
    const bool fitPdf = layout.pdfPages == PageLayout::PdfPages::FitToSheet;
    // A PDF that keeps its own page size is not turned, even for landscape.
    const bool turned = layout.orientation == PageLayout::Orientation::Landscape &&
                        (fitPdf || sniff_document_type(file.Bytes()) != DocumentType::Pdf);
    if (!turned)
        return OpenOn(file, geometry, dotsPerInch, fitPdf, document, error);
    std::unique_ptr<Document> across;
    // The layout runs on the turned sheet, while TurnedDocument is given the upright paper.
    if (status_t status = OpenOn(file, geometry.Turned(), dotsPerInch, fitPdf, &across, error);
        status != B_OK)
        return status;
    document->reset(new TurnedDocument(std::move(across), geometry.paper, dotsPerInch));
    return B_OK;
}

status_t Document::OpenOn(const InputFile& file, const PageGeometry& geometry, uint32 dotsPerInch,
                          bool fitPdf, std::unique_ptr<Document>* document, std::string* error)
{
    // Null when a PDF's pages keep their own size; pictures and text use geometry whatever fitPdf
    // says.
    const PageGeometry* sheet = fitPdf ? &geometry : nullptr;
    const std::vector<uint8>& bytes = file.Bytes();
    switch (sniff_document_type(bytes)) {
    case DocumentType::Pdf:
        if (file.Descriptor() >= 0)
            return PdfDocument::OpenFile(file.Descriptor(), dotsPerInch, document, error, sheet);
        return PdfDocument::Open(file.SharedBytes(), dotsPerInch, document, error, sheet);
    case DocumentType::Png:
        return ImageDocument::OpenPng(bytes, geometry, document, error);
    case DocumentType::Jpeg:
        return ImageDocument::OpenJpeg(bytes, geometry, document, error);
    case DocumentType::Text:
        document->reset(new TextDocument(bytes, geometry));
        return B_OK;
    case DocumentType::Spool:
        *error = "a spool file, not a document";
        return B_BAD_TYPE;
    // Empty content also sniffs as Unknown, so the message below looks at the size.
    case DocumentType::Unknown:
        break;
    }
    *error = bytes.empty() ? "the file is empty" : kNotADocument;
    return B_BAD_TYPE;
}

status_t Document::OpenAll(const std::vector<InputFile>& files, const PageGeometry& geometry,
                           uint32 dotsPerInch, std::vector<std::unique_ptr<Document>>* documents,
                           std::string* error, const PageLayout& layout)
{
    for (const InputFile& file : files) {
        std::unique_ptr<Document> document;
        std::string reason;
        if (status_t status = Open(file, geometry, dotsPerInch, &document, &reason, layout);
            status != B_OK) {
            *error = file.DisplayName() + ": " + reason;
            // Documents opened before the failing file stay in *documents.
            return status;
        }
        documents->push_back(std::move(document));
    }
    return B_OK;
}

status_t Document::SpoolPage(int32 index, BPrintJob* job)
{
    const BRect rect = PageRect(index);
    // Recorded straight into the job's picture of the page, with no picture of its own to
    // copy from: a page of photos is tens of megabytes.
    PageView view(*this, index, rect);
    job->DrawView(&view, rect, rect.LeftTop());
    // Asked before spooling, so that a page that failed to draw is not spooled.
    if (view.Status() != B_OK)
        return view.Status();
    return job->SpoolPage();
}

// The page is drawn as the print job records it, placed and clipped to its rectangle, and as
// the rasterizer replays it: scaled, in the state of a new view.
status_t Document::RasterizePage(int32 index, uint32 dotsPerInch, std::unique_ptr<BBitmap>* page)
{
    const BRect rect = PageRect(index);
    const float scale = PageRasterizer::ScaleFor(dotsPerInch);
    BRect bounds;
    if (status_t status = PageRasterizer::PageBounds(rect, scale, &bounds); status != B_OK)
        return status;
    std::unique_ptr<BBitmap> bitmap(new (std::nothrow) BBitmap(
        bounds, B_BITMAP_ACCEPTS_VIEWS | B_BITMAP_CLEAR_TO_WHITE, B_RGB32));
    if (!bitmap || bitmap->InitCheck() != B_OK)
        return B_NO_MEMORY;
    // The view lives on the stack, so both ways out below detach it from the bitmap. Its frame is
    // in pixels, whereas SpoolPage uses the page rectangle.
    PageView view(*this, index, bounds);
    bitmap->AddChild(&view);
    if (!bitmap->Lock()) {
        view.RemoveSelf();
        return B_ERROR;
    }
    view.SetScale(scale);
    view.PushState();
    // Set after the scale, as the rectangle is in page units.
    BRegion clip(rect);
    view.ConstrainClippingRegion(&clip);
    const status_t status = DrawPage(index, &view);
    view.PopState();
    // Waits until the drawing has reached the bitmap before its pixels are handed out.
    view.Sync();
    view.RemoveSelf();
    bitmap->Unlock();
    // Tested after the clean-up, so a failed drawing also leaves the view detached; *page then
    // keeps its old value.
    if (status != B_OK)
        return status;
    *page = std::move(bitmap);
    return B_OK;
}
