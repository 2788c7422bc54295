#pragma once

#include <memory>
#include <string>

#include "Document.h"

class BBitmap;

// The built-in test page: the printer's name and model, text in the three system fonts,
// lines of several widths, shapes, a gray ramp, and a photo-like picture whose smooth
// shading shows how the halftoning renders tones.
class TestPageDocument : public Document
{
public:
    TestPageDocument(std::string printerName, std::string model, const PageGeometry& geometry);
    ~TestPageDocument() override;

    int32 CountPages() const override { return 1; }
    BRect PageRect(int32 index) const override;
    status_t DrawPage(int32 index, BView* view) override;

private:
    float DrawHeading(BView* view, float top);
    float DrawFonts(BView* view, float top);
    float DrawLines(BView* view, float top);
    float DrawShapes(BView* view, float top);
    float DrawGrayRamp(BView* view, float top);
    float DrawPhoto(BView* view, float top);

    std::string fPrinterName;
    std::string fModel;
    PageGeometry fGeometry;
    BRect fArea;
    std::unique_ptr<BBitmap> fPhoto;
};
