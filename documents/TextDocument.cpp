/*
 * Fits the text area and the fixed font's cell size together into a grid of columns and rows, and
 * has TextPaginator break up the whole text in the constructor. DrawPage then only sets one page's
 * ready lines, so it must use the same font and size as were measured there.
 */
#include "TextDocument.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include <Font.h>
#include <View.h>

TextDocument::TextDocument(const std::vector<uint8>& bytes, const PageGeometry& geometry)
    : fGeometry(geometry)
{
    fTextArea = (geometry.paper & geometry.printable);
    BRect inner = geometry.paper.InsetByCopy(kMargin, kMargin);
    fTextArea = fTextArea & inner;
    if (!fTextArea.IsValid())
        fTextArea = geometry.printable;

    BFont font(*be_fixed_font);
    font.SetSize(kFontSize);
    font_height height;
    font.GetHeight(&height);
    fAscent = height.ascent;
    fLineHeight = std::ceil(height.ascent + height.descent + height.leading);
    // Both divisors are kept at 1 or more, so a font reporting zero sizes cannot cause a division
    // by zero.
    float cellWidth = std::max(font.StringWidth("M"), 1.0f);
    int32 columns = int32(std::floor(fTextArea.Width() / cellWidth));
    int32 rows = int32(std::floor(fTextArea.Height() / std::max(fLineHeight, 1.0f)));
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    fPages = TextPaginator(columns, rows).Paginate(text);
}

int32 TextDocument::CountPages() const
{
    return int32(fPages.size());
}

BRect TextDocument::PageRect(int32) const
{
    return fGeometry.paper;
}

status_t TextDocument::DrawPage(int32 index, BView* view)
{
    BFont font(*be_fixed_font);
    font.SetSize(kFontSize);
    view->SetFont(&font);
    view->SetHighColor(0, 0, 0);
    float baseline = fTextArea.top + fAscent;
    // index must be below CountPages(). Empty lines still move the baseline.
    for (const std::string& line : fPages[index]) {
        if (!line.empty())
            view->DrawString(line.c_str(), BPoint(fTextArea.left, baseline));
        baseline += fLineHeight;
    }
    return B_OK;
}
