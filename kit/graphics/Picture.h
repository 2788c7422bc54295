#pragma once

#include <memory>

#include <DataIO.h>
#include <SupportDefs.h>

class BView;

// A recording of drawing calls (BView::BeginPicture/EndPicture) that replays onto any view
// (BView::DrawPicture). A recording starts with the view's colours, pen, drawing mode and
// font as they were at BeginPicture, so that it replays the same wherever it is drawn.
// The flattened form is described in docs/formats.md; Unflatten consumes exactly the
// picture's bytes and rejects damaged ones with B_BAD_DATA, leaving the picture empty.
// A picture that would outgrow the format's limits stops recording and fails InitCheck.
class BPicture
{
public:
    BPicture();
    BPicture(const BPicture& other);
    ~BPicture();
    BPicture& operator=(const BPicture&) = delete;

    status_t InitCheck() const;
    // Whether the picture, or one nested in it, holds operations of codes this reader does
    // not know, as Unflatten found them (a recording that draws such a picture holds them
    // too). They are kept, so the picture flattens back to the same bytes, and skipped when
    // it is drawn: a reader that must not lose any drawing (a print host checking a spool
    // file) refuses such a picture.
    bool HasUnknownOperations() const;
    ssize_t FlattenedSize() const;
    status_t Flatten(BDataIO* stream) const;
    status_t Unflatten(BDataIO* stream);

private:
    friend class BView;
    friend class PicturePlayer;
    friend class PictureStreamer;
    struct Data;
    std::unique_ptr<Data> fData;
};
