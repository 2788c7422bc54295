/*
 * Makes itself the host of a bitmap's top view for its own lifetime.
 */
#include "BitmapViewHost.h"

#include <View.h>

BitmapViewHost::BitmapViewHost(BRect bounds, cairo_surface_t* surface)
    : fLooper("offscreen"), fSurface(surface),
      fTop(std::make_unique<BView>(bounds, nullptr, B_FOLLOW_ALL_SIDES, B_WILL_DRAW))
{
    fTop->SetHost(this);
}

BitmapViewHost::~BitmapViewHost()
{
    // The view is destroyed after this body, before fLooper, and by then has no host.
    fTop->SetHost(nullptr);
}
