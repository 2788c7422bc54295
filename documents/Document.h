#pragma once

#include <memory>
#include <string>
#include <vector>

#include <Rect.h>
#include <SupportDefs.h>

#include "printer/DefaultSettings.h"

class BBitmap;
class BMessage;
class BPrintJob;
class BView;
class InputFile;

// Where a page's drawing goes, in page coordinates of 1/72 inch, read from page settings:
// the sheet and the part of it the printer can reach.
struct PageGeometry {
    BRect paper = kDefaultPaperRect;
    BRect printable = kDefaultPaperRect;

    // The stored rectangles, or the letter sheet where they are missing or make no sense.
    static PageGeometry FromSettings(const BMessage& settings);

    // The same sheet turned a quarter, as a landscape page lies on it: its width is the
    // sheet's height, and the left edge of the sheet is the page's top.
    PageGeometry Turned() const;
    // Where something width by height units large goes when fitted into the printable area,
    // its aspect kept, centred; an inclusive rectangle from l to r covers r - l + 1 units.
    BRect FitInPrintable(float width, float height) const;
};

// How documents are put on the sheet. Pictures and text are laid out upright on it
// (portrait) or across it (landscape: laid out on the turned sheet, each page then turned
// onto the sheet a quarter anticlockwise); a PDF's pages keep their own size unless they are
// fitted into the sheet's printable area, across it for landscape.
struct PageLayout {
    enum class Orientation { Portrait, Landscape };
    enum class PdfPages { OwnSize, FitToSheet };

    Orientation orientation = Orientation::Portrait;
    PdfPages pdfPages = PdfPages::OwnSize;
};

// A document laid out in pages, each drawn into a view: one that records it into a print job,
// or one that draws it onto a page bitmap.
class Document
{
public:
    virtual ~Document() = default;

    // The document the file holds, told from its content, for a printer of that many dots
    // per inch. A damaged or unsupported file gives an error and a one-line reason in *error.
    // Spool files are not documents: they go to the driver as they are.
    static status_t Open(const InputFile& file, const PageGeometry& geometry, uint32 dotsPerInch,
                         std::unique_ptr<Document>* document, std::string* error,
                         const PageLayout& layout = {});
    // Every file's document, in order; on failure *error names the file and says why.
    static status_t OpenAll(const std::vector<InputFile>& files, const PageGeometry& geometry,
                            uint32 dotsPerInch, std::vector<std::unique_ptr<Document>>* documents,
                            std::string* error, const PageLayout& layout = {});

    virtual int32 CountPages() const = 0;
    // The page's rectangle, which sizes the printed page.
    virtual BRect PageRect(int32 index) const = 0;
    virtual status_t DrawPage(int32 index, BView* view) = 0;

    // Records the page as one picture over its rectangle and spools it as the job's next page.
    status_t SpoolPage(int32 index, BPrintJob* job);
    // Draws the page onto a new white page bitmap at that many dots per inch, the pixels the
    // page pipeline's rasterizer makes of the page spooled: B_BAD_DATA for a page too large
    // for a bitmap or one that cannot be drawn, B_NO_MEMORY when the bitmap cannot be had.
    status_t RasterizePage(int32 index, uint32 dotsPerInch, std::unique_ptr<BBitmap>* page);

private:
    // The document laid out on that sheet, a PDF's pages fitted into it when fitPdf is set.
    static status_t OpenOn(const InputFile& file, const PageGeometry& geometry, uint32 dotsPerInch,
                           bool fitPdf, std::unique_ptr<Document>* document, std::string* error);
};
