#pragma once

#include <memory>

#include "Document.h"

// A document laid out across the sheet (landscape), turned onto it: each page is drawn at
// the printer's resolution on the turned sheet, then the pixels are turned a quarter
// anticlockwise, so that the page's top lies along the sheet's left edge, and drawn as one
// bitmap over the sheet. The driver gets upright sheets, whatever the layout.
class TurnedDocument : public Document
{
public:
    TurnedDocument(std::unique_ptr<Document> across, BRect paper, uint32 dotsPerInch);

    int32 CountPages() const override;
    BRect PageRect(int32 index) const override;
    status_t DrawPage(int32 index, BView* view) override;

private:
    std::unique_ptr<Document> fAcross;
    BRect fPaper;
    uint32 fDotsPerInch;
};
