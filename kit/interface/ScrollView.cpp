/*
 * Wraps a target view in a border and optional scroll bars, and paints the border and the corner
 * between the bars. The constructor first derives its own frame from the target's, then moves the
 * target inside and places the bars against it. Each bar is given the target and does the
 * scrolling itself; this class only lays out, draws and detaches the bars on destruction.
 */
#include <ScrollView.h>

#include <ScrollBar.h>
#include <Theme.h>
#include <Window.h>

BScrollView::BScrollView(const char* name, BView* target, uint32 resizingMode, uint32 flags,
                         bool horizontal, bool vertical, border_style border)
    : BView(FrameAround(target, horizontal, vertical, border), name, resizingMode, flags),
      fTarget(target), fBorder(border)
{
    SetViewColor(Theme::kPanel);
    if (target == nullptr)
        return;
    float inset = BorderWidth(border);
    // Worked out in this view's coordinates before the target moves: a target at (10, 10, 109, 59)
    // with a border of 2 gets (2, 2, 101, 51).
    BRect area = target->Frame().OffsetToCopy(inset, inset);
    target->MoveTo(inset, inset);
    AddChild(target);
    if (vertical) {
        // Edges are inclusive, so the bar starts one pixel past the target, at 102 in that
        // example, and is exactly B_V_SCROLL_BAR_WIDTH pixels wide.
        BRect frame(area.right + 1, area.top, area.right + B_V_SCROLL_BAR_WIDTH, area.bottom);
        // The range starts as 0..0, so the bar cannot scroll until SetRange is called on it.
        fVertical = new BScrollBar(frame, "_VSB_", target, 0, 0, B_VERTICAL);
        AddChild(fVertical);
    }
    if (horizontal) {
        BRect frame(area.left, area.bottom + 1, area.right, area.bottom + B_H_SCROLL_BAR_HEIGHT);
        fHorizontal = new BScrollBar(frame, "_HSB_", target, 0, 0, B_HORIZONTAL);
        AddChild(fHorizontal);
    }
}

BScrollView::~BScrollView()
{
    // The children go in an order of BView's choosing; the bars must not reach for the
    // target after it is gone.
    if (fVertical != nullptr)
        fVertical->SetTarget(nullptr);
    if (fHorizontal != nullptr)
        fHorizontal->SetTarget(nullptr);
}

float BScrollView::BorderWidth(border_style border)
{
    switch (border) {
    case B_PLAIN_BORDER:
        return 1;
    case B_FANCY_BORDER:
        return 2;
    default:
        return 0;
    }
}

// Static because it supplies the base class's frame before this object's members exist. It must
// also see the target's frame while that is still in the parent's coordinates. A null target gives
// a one-pixel frame.
BRect BScrollView::FrameAround(BView* target, bool horizontal, bool vertical, border_style border)
{
    if (target == nullptr)
        return BRect(0, 0, 0, 0);
    float inset = BorderWidth(border);
    // Negative insets grow the frame: (10, 10, 109, 59) with a border of 2 becomes (8, 8, 111,
    // 61), before room for the bars is added.
    BRect frame = target->Frame().InsetByCopy(-inset, -inset);
    if (vertical)
        frame.right += B_V_SCROLL_BAR_WIDTH;
    if (horizontal)
        frame.bottom += B_H_SCROLL_BAR_HEIGHT;
    return frame;
}

BScrollBar* BScrollView::ScrollBar(orientation which) const
{
    return which == B_VERTICAL ? fVertical : fHorizontal;
}

BView* BScrollView::Target() const
{
    return fTarget;
}

border_style BScrollView::Border() const
{
    return fBorder;
}

void BScrollView::Draw(BRect)
{
    BRect bounds = Bounds();
    // The two pixels are an outer ring, shadowed at left and top and light at right and bottom,
    // and a dark ring inside it.
    if (fBorder == B_FANCY_BORDER) {
        SetHighColor(Theme::kShadow);
        StrokeLine(bounds.LeftBottom(), bounds.LeftTop());
        StrokeLine(bounds.LeftTop(), bounds.RightTop());
        SetHighColor(Theme::kLight);
        StrokeLine(bounds.RightTop(), bounds.RightBottom());
        StrokeLine(bounds.RightBottom(), bounds.LeftBottom());
        SetHighColor(Theme::kDarkShadow);
        StrokeRect(bounds.InsetByCopy(1, 1));
    } else if (fBorder == B_PLAIN_BORDER) {
        SetHighColor(Theme::kDarkShadow);
        StrokeRect(bounds);
    }
    // With both bars present, neither covers the square where they would meet, so it is filled
    // here.
    if (fVertical != nullptr && fHorizontal != nullptr) {
        BRect corner(fVertical->Frame().left, fHorizontal->Frame().top, fVertical->Frame().right,
                     fHorizontal->Frame().bottom);
        SetHighColor(Theme::kPanel);
        FillRect(corner);
        // Window() is null while the view is not attached to a window.
        if (Window() != nullptr && Window()->Look() == B_DOCUMENT_WINDOW_LOOK)
            DrawResizeKnob(corner);
    }
}

// Three diagonal ridges, the mark of the corner that resizes a document window.
void BScrollView::DrawResizeKnob(BRect corner)
{
    // Runs for offsets 3, 6 and 9, each ridge longer and further from the corner. The dark line
    // lies one pixel nearer the corner than its light one, which gives the raised look.
    for (float offset = 3; offset <= 9; offset += 3) {
        SetHighColor(Theme::kLight);
        StrokeLine(BPoint(corner.right - offset, corner.bottom - 1),
                   BPoint(corner.right - 1, corner.bottom - offset));
        SetHighColor(Theme::kDarkShadow);
        StrokeLine(BPoint(corner.right - offset + 1, corner.bottom - 1),
                   BPoint(corner.right - 1, corner.bottom - offset + 1));
    }
}
