#pragma once

#include <string>
#include <vector>

#include <SupportDefs.h>

#include "PrintableArea.h"
#include "pipeline/PixelBuffer.h"
#include "pipeline/RasterSheet.h"

struct cups_page_header2_s;

// One page of a raster document (PWG or Apple raster, or the raster PAPPL renders JPEG and
// PNG into) drawn into a page of the whole sheet at the printer's resolution, white outside
// the printable area, which prints as the driver's page bitmap of those pixels: an 8-bit gray
// page for gray raster, a 32-bit one for sRGB raster, which a colour job prints in colour and
// any other in black as the driver prints a colour page. Lines at another resolution are
// scaled to the printer's, the nearest dot, each way. The page's memory is kept from page to
// page.
class RasterPage
{
public:
    // Why a raster of a type the printer does not take is refused.
    static constexpr const char* kUntakenType = "The raster is neither 8-bit gray nor 8-bit sRGB.";

    // For a printer of xres by yres dots per inch.
    RasterPage(const Margins& margins, int xres, int yres);

    // Checks a page's header, whether the page is printed or not: B_BAD_TYPE for anything
    // but 8-bit gray and 8-bit sRGB, the raster types the printer offers; B_BAD_DATA for a
    // raster beyond RasterLimits or a sheet larger than any the printer takes. Problem() says
    // which.
    status_t Check(const cups_page_header2_s& header);
    // Takes the page's header: Check's errors, B_BAD_DATA for a sheet with no printable
    // area, B_NO_MEMORY when the bitmap cannot be had.
    status_t Start(const cups_page_header2_s& header);
    // Line y of the raster, as the header describes it; lines come in order.
    void WriteLine(uint32 y, const unsigned char* line);
    // The page for the raster passes, the sheet's width and height rounded up to dots as the
    // driver's page bitmap has them; B_BAD_DATA when lines are missing, so that nothing is
    // printed of a page that did not arrive whole.
    status_t Finish(PixelBuffer* page);
    // Why Check or Start failed, as a sentence for the job's message.
    const std::string& Problem() const { return fProblem; }

private:
    status_t Fail(status_t status, std::string problem);
    void PlaceGrayLine(const unsigned char* line, int32 first, int32 end);
    void PlaceRgbLine(const unsigned char* line, int32 first, int32 end);

    Margins fMargins;
    int fXResolution;
    int fYResolution;
    PrintableArea fArea;
    uint32 fSourceLines = 0;
    uint32 fLinesSeen = 0;
    uint32 fSourceYResolution = 0;
    std::vector<int32> fSourceColumn;
    bool fSameColumns = false;
    int32 fSourceWidth = 0;
    int32 fWidth = 0;
    int32 fHeight = 0;
    // the columns of the printable area on the sheet
    int32 fLeft = 0;
    int32 fRight = 0;
    RasterSheet fSheet;
    // an sRGB line's printable columns at the printer's resolution
    std::vector<unsigned char> fScaledLine;
    std::string fProblem;
};
