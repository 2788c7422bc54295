#pragma once

#include <memory>

#include <Font.h>
#include <GraphicsDefs.h>
#include <Point.h>
#include <Region.h>

// One level of a view's drawing state; PushState adds a level. A level's origin and scale
// apply on top of the levels below it: a point p of this level lies at origin + p * scale
// in the level below.
struct ViewState {
    BPoint origin;
    float scale = 1;
    rgb_color high = {0, 0, 0, 255};
    rgb_color low = {255, 255, 255, 255};
    float penSize = 1;
    BPoint pen;
    drawing_mode mode = B_OP_COPY;
    BFont font;
    // This level's own limit in its coordinates; drawing is limited by every level's.
    std::shared_ptr<const BRegion> clip;

    // The state a PushState starts from: everything but the geometry carries over.
    ViewState Pushed() const
    {
        ViewState next = *this;
        next.origin = BPoint();
        next.scale = 1;
        next.clip.reset();
        return next;
    }
};
