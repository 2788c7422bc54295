#include <Bitmap.h>
#include <DataIO.h>
#include <Picture.h>
#include <View.h>

// Unflattens the input as a picture and replays what is accepted into a small page.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    BMemoryIO stream(data, size);
    BPicture picture;
    if (picture.Unflatten(&stream) != B_OK)
        return 0;
    BBitmap bitmap(BRect(0, 0, 63, 63), B_RGB32, true);
    BView* view = new BView(bitmap.Bounds(), "", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
    bitmap.AddChild(view);
    bitmap.Lock();
    view->SetScale(2);
    view->DrawPicture(&picture);
    view->Sync();
    bitmap.Unlock();
    return 0;
}
