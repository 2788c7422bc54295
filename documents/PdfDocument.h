#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Document.h"

typedef struct _PopplerDocument PopplerDocument;
typedef struct _GError GError;

// A PDF, through poppler. Each page is rendered at the printer's 360 dpi and recorded as
// one bitmap over the page, so that the driver, which draws scaled bitmaps without
// smoothing, prints it dot for dot.
class PdfDocument : public Document
{
public:
    static status_t Open(const std::vector<uint8>& bytes, std::unique_ptr<Document>* document,
                         std::string* error);
    // The bytes are kept, not copied, for as long as the document lives.
    static status_t Open(std::shared_ptr<const std::vector<uint8>> bytes,
                         std::unique_ptr<Document>* document, std::string* error);
    // The PDF in an open file, read from it page by page for as long as the document lives;
    // the descriptor stays the caller's.
    static status_t OpenFile(int fd, std::unique_ptr<Document>* document, std::string* error);
    ~PdfDocument() override;

    int32 CountPages() const override;
    BRect PageRect(int32 index) const override;
    status_t DrawPage(int32 index, BView* view) override;

private:
    PdfDocument(std::shared_ptr<const std::vector<uint8>> bytes, PopplerDocument* document);
    static status_t Finish(std::unique_ptr<PdfDocument> pdf, GError* gerror,
                           std::unique_ptr<Document>* document, std::string* error);

    // poppler reads from them for as long as the document lives
    std::shared_ptr<const std::vector<uint8>> fBytes;
    PopplerDocument* fDocument;
    std::vector<BRect> fPageRects;
};
