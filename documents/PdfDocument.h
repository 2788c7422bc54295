#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Document.h"

typedef struct _PopplerDocument PopplerDocument;
typedef struct _GError GError;

// A PDF, through poppler. Each page is rendered at the printer's resolution and drawn as one
// bitmap over the page, so that the driver, which draws scaled bitmaps without smoothing,
// prints it dot for dot. A page keeps its own size, or, given a sheet, is fitted into the
// sheet's printable area, its aspect kept, centred, on a page the size of the sheet.
class PdfDocument : public Document
{
public:
    // The bytes are kept, not copied, for as long as the document lives.
    static status_t Open(std::shared_ptr<const std::vector<uint8>> bytes, uint32 dotsPerInch,
                         std::unique_ptr<Document>* document, std::string* error,
                         const PageGeometry* sheet = nullptr);
    // The PDF in an open file, read from it page by page for as long as the document lives;
    // the descriptor stays the caller's.
    static status_t OpenFile(int fd, uint32 dotsPerInch, std::unique_ptr<Document>* document,
                             std::string* error, const PageGeometry* sheet = nullptr);
    ~PdfDocument() override;

    int32 CountPages() const override;
    BRect PageRect(int32 index) const override;
    status_t DrawPage(int32 index, BView* view) override;

private:
    PdfDocument(std::shared_ptr<const std::vector<uint8>> bytes, uint32 dotsPerInch);
    static status_t Finish(std::unique_ptr<PdfDocument> pdf, GError* gerror,
                           const PageGeometry* sheet, std::unique_ptr<Document>* document,
                           std::string* error);

    // poppler reads from them for as long as the document lives
    std::shared_ptr<const std::vector<uint8>> fBytes;
    uint32 fDotsPerInch;
    double fScale; // pixels of the rendered page per point
    PopplerDocument* fDocument = nullptr;
    std::vector<BRect> fPageRects;
    // where each PDF page is drawn on its page (as large as the page when it keeps its size),
    // and how many of the page's points a point of the PDF page takes there
    std::vector<BRect> fPlacements;
    std::vector<double> fFits;
};
