#pragma once

#include <memory>

#include <Looper.h>

#include "ViewHost.h"

// The host of the views of a bitmap that accepts them. It has a looper for its lock but no
// thread and no display: its views draw at once into the bitmap's surface.
class BitmapViewHost final : public ViewHost
{
public:
    BitmapViewHost(BRect bounds, cairo_surface_t* surface);
    ~BitmapViewHost() override;

    // The view that holds the bitmap's views.
    BView* Top() const { return fTop.get(); }

    BLooper* Looper() override { return &fLooper; }
    BWindow* Window() override { return nullptr; }
    cairo_surface_t* Surface() override { return fSurface; }
    void Invalidate(BRect) override {}
    BView* CurrentFocus() const override { return nullptr; }
    void SetFocus(BView*) override {}

private:
    BLooper fLooper;
    cairo_surface_t* fSurface; // the bitmap's, which outlives this host
    std::unique_ptr<BView> fTop;
};
