#include "PageRasterizer.h"

#include <cstring>

#include <Bitmap.h>
#include <Region.h>
#include <View.h>

namespace
{

constexpr uint32 kFollowAllSides = 0x1234;
constexpr uint32 kWillDraw = 0x20000000;

} // namespace

status_t PageRasterizer::Rasterize(const std::vector<SpoolFile::Picture>& pictures,
                                   std::unique_ptr<BBitmap>* page)
{
    BRegion region;
    for (const SpoolFile::Picture& picture : pictures)
        region.Include(picture.frame);
    BRect frame = region.Frame();
    BRect bounds(0, 0, 0, 0);
    if (!pictures.empty() && frame.IsValid())
        bounds = BRect(0, 0, frame.Width() * kScale, frame.Height() * kScale);

    auto bitmap = std::make_unique<BBitmap>(bounds, B_RGB32, true);
    if (status_t status = bitmap->InitCheck(); status != B_OK)
        return status;
    memset(bitmap->Bits(), 0xFF, size_t(bitmap->BitsLength()));
    if (!pictures.empty()) {
        BView* view = new BView(bounds, "", kFollowAllSides, kWillDraw);
        bitmap->AddChild(view);
        bitmap->Lock();
        view->SetScale(kScale);
        view->MovePenTo(0, 0);
        for (const SpoolFile::Picture& picture : pictures)
            view->DrawPicture(picture.picture.get());
        view->Sync();
        view->RemoveSelf();
        bitmap->Unlock();
        delete view;
    }
    *page = std::move(bitmap);
    return B_OK;
}
