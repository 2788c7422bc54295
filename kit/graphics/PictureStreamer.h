#pragma once

#include <cstddef>

#include <SupportDefs.h>

class BPicture;
class BPositionIO;

// Records a picture straight into a stream in its flattened form as it is drawn
// (BView::BeginPicture to EndPicture), rather than holding it until it is flattened: a page
// of photographs is tens of megabytes. The stream takes the picture at its end, and what
// lies after the picture there is not kept.
class PictureStreamer
{
public:
    // Writes the picture's header at the stream's position, and makes the next recording
    // into the picture go on after it.
    static status_t Begin(BPicture* picture, BPositionIO* stream);
    // After EndPicture: writes what the picture still holds and puts its size into the
    // header, leaving the stream just after the picture, whose flattened size is *size. The
    // picture is then empty. The picture's failure, or the stream's.
    static status_t Finish(BPicture* picture, size_t* size);
};
