#pragma once

#include <memory>

#include <DataIO.h>
#include <SupportDefs.h>

class BView;

// A recording of drawing calls (BView::BeginPicture/EndPicture) that replays onto any view
// (BView::DrawPicture). The flattened form is described in docs/formats.md; Unflatten
// consumes exactly the picture's bytes and rejects damaged ones with B_BAD_DATA.
class BPicture {
public:
    BPicture();
    BPicture(const BPicture& other);
    ~BPicture();
    BPicture& operator=(const BPicture&) = delete;

    status_t InitCheck() const;
    ssize_t FlattenedSize() const;
    status_t Flatten(BDataIO* stream) const;
    status_t Unflatten(BDataIO* stream);

private:
    friend class BView;
    struct Data;
    std::unique_ptr<Data> fData;
};
