#pragma once

#include <memory>
#include <string>
#include <vector>

#include <GraphicsDefs.h>

#include "Document.h"
#include "pipeline/ColorMode.h"

class BBitmap;

// The built-in test page: the printer's name and model, text in the three system fonts,
// lines of several widths, shapes, a gray ramp, and a photo-like picture whose smooth
// shading shows how the halftoning renders tones. Printed in colour, it has a row of colour
// patches as well, at the foot of the page.
class TestPageDocument : public Document
{
public:
    // A patch of one colour, where it lies on the page in page units.
    struct ColourPatch {
        const char* name;
        rgb_color color;
        BRect frame;
    };

    TestPageDocument(std::string printerName, std::string model, const PageGeometry& geometry,
                     ColorMode mode);
    ~TestPageDocument() override;

    // The patches of a colour page on that sheet, left to right: cyan, magenta, yellow, red,
    // green, blue, black, three grays from dark to light, and white.
    static std::vector<ColourPatch> ColourPatches(const PageGeometry& geometry);

    int32 CountPages() const override { return 1; }
    BRect PageRect(int32 index) const override;
    status_t DrawPage(int32 index, BView* view) override;

private:
    float DrawHeading(BView* view, float top);
    float DrawFonts(BView* view, float top);
    float DrawLines(BView* view, float top);
    float DrawShapes(BView* view, float top);
    float DrawGrayRamp(BView* view, float top);
    // Returns how far down the picture above the patches may reach.
    float DrawColourPatches(BView* view);
    float DrawPhoto(BView* view, float top, float bottom);

    std::string fPrinterName;
    std::string fModel;
    PageGeometry fGeometry;
    ColorMode fColorMode;
    BRect fArea;
    std::unique_ptr<BBitmap> fPhoto;
};
