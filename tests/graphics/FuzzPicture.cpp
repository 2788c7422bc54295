#include <Bitmap.h>
#include <DataIO.h>
#include <Picture.h>
#include <View.h>

// Unflattens the input as a picture and replays what is accepted into a small page, then
// replays the input as it is read, without its checks beforehand.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    BMemoryIO stream(data, size);
    BPicture picture;
    const bool accepted = picture.Unflatten(&stream) == B_OK;
    BBitmap bitmap(BRect(0, 0, 63, 63), B_RGB32, true);
    BView* view = new BView(bitmap.Bounds(), "", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
    bitmap.AddChild(view);
    bitmap.Lock();
    view->SetScale(2);
    if (accepted)
        view->DrawPicture(&picture);
    BMemoryIO asRead(data, size);
    view->DrawFlattenedPicture(&asRead, B_ORIGIN);
    view->Sync();
    bitmap.Unlock();
    return 0;
}
