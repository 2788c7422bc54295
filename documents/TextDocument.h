#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Document.h"
#include "TextPaginator.h"

// Plain text in the fixed font, on pages of the stored paper size within a margin of half
// an inch.
class TextDocument : public Document
{
public:
    static constexpr float kFontSize = 10;
    static constexpr float kMargin = 36;

    TextDocument(const std::vector<uint8>& bytes, const PageGeometry& geometry);

    int32 CountPages() const override;
    BRect PageRect(int32 index) const override;
    status_t DrawPage(int32 index, BView* view) override;

private:
    PageGeometry fGeometry;
    BRect fTextArea;
    float fAscent = 0;
    float fLineHeight = 0;
    std::vector<TextPaginator::Page> fPages;
};
