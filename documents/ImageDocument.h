#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Document.h"

class BBitmap;

// A PNG or JPEG picture on one page: fitted into the printable area, its aspect kept, and
// centred in it.
class ImageDocument : public Document
{
public:
    static status_t OpenPng(const std::vector<uint8>& bytes, const PageGeometry& geometry,
                            std::unique_ptr<Document>* document, std::string* error);
    static status_t OpenJpeg(const std::vector<uint8>& bytes, const PageGeometry& geometry,
                             std::unique_ptr<Document>* document, std::string* error);
    ~ImageDocument() override;

    int32 CountPages() const override { return 1; }
    BRect PageRect(int32 index) const override;
    status_t DrawPage(int32 index, BView* view) override;

private:
    ImageDocument(std::unique_ptr<BBitmap> image, const PageGeometry& geometry);

    std::unique_ptr<BBitmap> fImage;
    PageGeometry fGeometry;
};
