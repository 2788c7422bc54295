/*
 * Turns a media name and orientation from the command line into the two sheet rectangles of the
 * job settings and a page layout. Both Apply and Layout treat an empty name as "keep the sheet
 * there is".
 */
#include "SheetChoice.h"

#include <Message.h>

#include "catalog/MediaSize.h"

namespace
{

void set_rect(BMessage* settings, const char* name, BRect rect)
{
    // AddRect on a name that is already there would append a second item and leave the old
    // rectangle at index 0.
    if (settings->HasRect(name, 0))
        settings->ReplaceRect(name, rect);
    else
        settings->AddRect(name, rect);
}

} // namespace

status_t SheetChoice::Apply(BMessage* settings, std::string* problem) const
{
    if (media.empty())
        return B_OK;
    const MediaSize* size = find_media_size(media.c_str());
    if (size == nullptr) {
        *problem = "there is no media size \"" + media + "\"; the sizes are: " + MediaNames();
        return B_BAD_VALUE;
    }
    const BRect sheet(0, 0, float(size->width), float(size->height));
    set_rect(settings, "paper_rect", sheet);
    set_rect(settings, "printable_rect", sheet);
    return B_OK;
}

PageLayout SheetChoice::Layout() const
{
    PageLayout layout;
    layout.orientation = orientation;
    layout.pdfPages =
        media.empty() ? PageLayout::PdfPages::OwnSize : PageLayout::PdfPages::FitToSheet;
    return layout;
}

std::string SheetChoice::MediaNames()
{
    std::string names;
    // The separator goes before each name but the first, giving "A, B" with no trailing comma.
    for (const MediaSize& size : bjc_media_sizes())
        names += (names.empty() ? "" : ", ") + std::string(size.ppdName);
    return names;
}
