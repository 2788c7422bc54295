#pragma once

#include <string>

#include <SupportDefs.h>

#include "documents/Document.h"

class BMessage;

// The sheet a job's documents are laid out on, as the command line chose it: a media size of
// the catalog by the name the PPDs give it (in any case), or the settings' own sheet (US
// Letter unless the page setup stored another); and the orientation. Pictures and text
// follow both; a PDF keeps its pages' own size unless a media size is chosen, and is then
// fitted to that sheet. The driver always gets the sheet upright.
class SheetChoice
{
public:
    std::string media;
    PageLayout::Orientation orientation = PageLayout::Orientation::Portrait;

    // Puts the chosen media size in the settings' "paper_rect" and "printable_rect", all of
    // it printable, as the page setup gives a sheet; B_BAD_VALUE, with *problem, for a name
    // the catalog does not know.
    status_t Apply(BMessage* settings, std::string* problem) const;
    PageLayout Layout() const;

    // The media names, for the command line's help: "Letter, Legal, ...".
    static std::string MediaNames();
};
