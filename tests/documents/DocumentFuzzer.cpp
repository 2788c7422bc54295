#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <Picture.h>
#include <View.h>

#include "documents/Document.h"
#include "documents/DocumentType.h"
#include "documents/InputFile.h"

// PNG, JPEG and text read as the host reads a document, and every page of what is accepted
// drawn as the spooler records it. PDF is left out: it is poppler's to read. A document is
// refused with a reason, or opens and draws.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8> bytes(data, data + size);
    DocumentType type = sniff_document_type(bytes);
    if (type != DocumentType::Png && type != DocumentType::Jpeg && type != DocumentType::Text)
        return 0;
    std::unique_ptr<Document> document;
    std::string error;
    if (Document::Open(InputFile::Holding("input", std::move(bytes)), PageGeometry(), 360,
                       &document, &error) != B_OK) {
        if (error.empty())
            __builtin_trap();
        return 0;
    }
    // A few pages show all there is: text pages differ only in their lines.
    for (int32 index = 0; index < document->CountPages() && index < 4; index++) {
        BRect rect = document->PageRect(index);
        BView view(rect, "page", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
        BPicture picture;
        view.BeginPicture(&picture);
        document->DrawPage(index, &view);
        view.EndPicture();
    }
    return 0;
}
