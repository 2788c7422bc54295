#pragma once

#include <memory>

#include <Picture.h>
#include <View.h>

// A small picture for spool records: a black rectangle from (1, 1) to (3, 3).
inline std::unique_ptr<BPicture> SmallPicture()
{
    auto picture = std::make_unique<BPicture>();
    BView recorder(BRect(0, 0, 10, 10), "", 0, 0);
    recorder.BeginPicture(picture.get());
    recorder.FillRect(BRect(1, 1, 3, 3));
    recorder.EndPicture();
    return picture;
}
