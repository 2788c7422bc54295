/*
 * Implements views: a tree with geometry, a stack of drawing states, and drawing calls that are
 * either recorded or painted. State setters change the current state and also record the change
 * while a picture is being recorded. Drawing calls offer themselves to Record first, and only if
 * no recording is open go to Paint, which picks a band, the window's context or the host's bitmap.
 * Frames are in the parent's coordinates, and window coordinates come from adding up frames and
 * scroll positions along the parents. Attaching a view to a host attaches everything below it.
 */
#include <View.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include <Bitmap.h>
#include <Font.h>
#include <Looper.h>
#include <Picture.h>
#include <Region.h>
#include <Shape.h>

#include "BandedReplay.h"
#include "BitmapDecoder.h"
#include "Painter.h"
#include "PictureData.h"
#include "PicturePlayer.h"
#include "PictureWriter.h"
#include "TextSupport.h"
#include "ViewHost.h"
#include "ViewState.h"

namespace
{

constexpr rgb_color kWhite = {255, 255, 255, 255};

// How far an edge moves when its parent grows by `change` along the edge's axis, for the
// anchor nibble of a resizing mode: the parent's far edge (bottom, right), its centre, or
// its near edge (top, left, and the unset nibble).
float EdgeShift(uint32 anchor, float change)
{
    switch (anchor) {
    case 3:
    case 4:
        return change;
    case 5:
        return change / 2;
    default:
        return 0;
    }
}

// Whether the point lies in the rectangle's area, (l, t) to (r + 1, b + 1).
bool Covers(BRect rect, BPoint point)
{
    // Unlike BRect::Contains, the far edges are open: in (0, 0, 9, 9), 9.5 is inside and 10 is
    // not, so a point on the border of two adjoining frames belongs to one of them.
    return point.x >= rect.left && point.x < rect.right + 1 && point.y >= rect.top &&
           point.y < rect.bottom + 1;
}

// The widths of the strings of one picture, measured once for all the bands that replay
// it: measuring takes locks in cairo that every band would otherwise queue for.
class SharedAdvances
{
public:
    float Width(const BFont& font, const std::string& text)
    {
        const char* family;
        const char* style;
        font.GetFamilyAndStyle(&family, &style);
        Key key{family, style, font.Size(), text};
        {
            std::lock_guard lock(fLock);
            auto found = fWidths.find(key);
            if (found != fWidths.end())
                return found->second;
        }
        // Measured without holding the lock, so that bands do not wait for each other. Two bands
        // may measure the same string at once; emplace then keeps the first width.
        float width = font.StringWidth(text.c_str());
        std::lock_guard lock(fLock);
        fWidths.emplace(std::move(key), width);
        return width;
    }

private:
    using Key = std::tuple<std::string, std::string, float, std::string>;
    std::mutex fLock;
    std::map<Key, float> fWidths;
};

} // namespace

struct BView::Data {
    // The writer keeps references into the picture's data, so the picture must outlive its
    // recording, that is, until EndPicture.
    struct Recording {
        explicit Recording(BPicture* target)
            : picture(target),
              writer(target->fData->ops, target->fData->status, target->fData->output)
        {
        }
        BPicture* picture;
        PictureWriter writer;
    };

    BView* self;
    BRect frame;
    BPoint scroll; // the left top of Bounds()
    // Four nibbles, from the highest of the low 16 bits down: top, left, bottom, right. See
    // FollowParent.
    uint32 resizingMode;
    uint32 flags;
    BView* parent = nullptr;
    // From back to front: RenderTree draws them in this order and ViewAt searches it backwards.
    // The destructor deletes them.
    std::vector<BView*> children;
    // Null while the view is not attached; the same for a view and its children, which SetHost
    // keeps in step.
    ViewHost* host = nullptr;
    rgb_color viewColor = kWhite;
    // Never empty: the last level is the current state, and PopState leaves the first one in
    // place.
    std::vector<ViewState> states = std::vector<ViewState>(1);
    // Recordings can nest; the last one is the one being written.
    std::vector<std::unique_ptr<Recording>> recordings;
    cairo_t* renderContext = nullptr; // set while the window draws this view
    // Set on a stand-in that replays a picture onto one band of a bitmap.
    struct Band {
        cairo_t* cr;
        BPoint offset; // OffsetInWindow() of the view it stands in for
        BRect visible; // and its VisibleInWindow()
        SharedAdvances* advances;
    };
    const Band* band = nullptr;
    BScrollBar* scrollBars[2] = {nullptr, nullptr};

    ViewState& State() { return states.back(); }

    // Records the call when a picture is being recorded; true then, and nothing is drawn.
    template <typename... Fields> bool Record(PictureOp op, const Fields&... fields)
    {
        if (recordings.empty())
            return false;
        // Only the innermost recording gets the operation. An outer one receives an inner picture
        // when that is drawn into it with DrawPicture.
        recordings.back()->writer.Write(op, fields...);
        return true;
    }

    // Draws straight into a bitmap, into the window while it renders this view, or else
    // asks an on-screen window to draw the view again.
    template <typename Draw> void Paint(Draw&& draw)
    {
        if (band != nullptr) {
            Painter painter(band->cr, band->offset, band->visible, states, Smoothing::None);
            draw(painter);
            return;
        }
        if (renderContext != nullptr) {
            Painter painter(renderContext, OffsetInWindow(), VisibleInWindow(), states,
                            Smoothing::Antialiased);
            draw(painter);
            return;
        }
        cairo_surface_t* surface = host != nullptr ? host->Surface() : nullptr;
        if (surface == nullptr) {
            // On screen, a call made outside Draw leaves no pixels itself: it marks the view for
            // an update, and Draw has to produce the content again. Without a host the call has no
            // effect on any pixels.
            if (host != nullptr)
                self->Invalidate();
            return;
        }
        cairo_surface_mark_dirty(surface); // its owner may have written to the pixels
        cairo_t* cr = cairo_create(surface);
        {
            // The inner scope ends the painter before the context it draws through is destroyed.
            Painter painter(cr, OffsetInWindow(), VisibleInWindow(), states, Smoothing::None);
            draw(painter);
        }
        cairo_destroy(cr);
        // Finishes cairo's pending drawing, so that the bitmap's owner can read the pixels
        // directly.
        cairo_surface_flush(surface);
    }

    bool PlayInBands(const BPicture& picture, BPoint where);

    BPoint OffsetInWindow() const
    {
        // What to add to a point of this view to get window coordinates. A view at (10, 10)
        // scrolled to (0, 50), in an unscrolled top view at (5, 5), has the offset (15, -35), so
        // its point (0, 50), the left top of its bounds, lands at (15, 15).
        BPoint offset = frame.LeftTop() - scroll;
        for (BView* view = parent; view != nullptr; view = view->fData->parent)
            offset += view->fData->frame.LeftTop() - view->fData->scroll;
        return offset;
    }

    // The part of the view its ancestors leave visible, in window coordinates.
    BRect VisibleInWindow() const
    {
        // Starts in the parent's coordinates, where frame is given. Each step clips to an
        // ancestor's bounds before shifting into the coordinates of the next one up; the other
        // order would compare rectangles of different systems. Once nothing is visible the
        // rectangle stays invalid, since shifting does not change its size.
        BRect visible = frame;
        for (BView* view = parent; view != nullptr; view = view->fData->parent) {
            visible = visible & view->Bounds();
            BPoint shift = view->fData->frame.LeftTop() - view->fData->scroll;
            visible.OffsetBy(shift.x, shift.y);
        }
        return visible;
    }

    BRect FrameInWindow() const
    {
        // A frame is in the parent's coordinates, so the parent converts it; for a top view those
        // already are the window's.
        return parent != nullptr ? parent->ConvertToWindow(frame) : frame;
    }

    void SetFrame(BRect next)
    {
        BRect old = frame;
        if (next == old)
            return;
        // Both the old and the new place need redrawing. FrameInWindow reads frame, so the old
        // place has to be invalidated before the assignment below and the new one after it.
        if (host != nullptr)
            host->Invalidate(FrameInWindow());
        frame = next;
        float dw = next.Width() - old.Width();
        float dh = next.Height() - old.Height();
        if (dw != 0 || dh != 0) {
            // The children are laid out first, so FrameResized finds them at their new frames.
            // Each child's own SetFrame passes the change on to its children. A mere move does not
            // touch them, as their frames are relative to this view.
            for (BView* child : children)
                child->fData->FollowParent(dw, dh);
            if (flags & B_FRAME_EVENTS)
                self->FrameResized(next.Width(), next.Height());
        }
        if (next.LeftTop() != old.LeftTop() && (flags & B_FRAME_EVENTS))
            self->FrameMoved(next.LeftTop());
        if (host != nullptr)
            host->Invalidate(FrameInWindow());
    }

    void FollowParent(float dw, float dh)
    {
        // With mode 0x1234 the top (1) and left (2) stay and the bottom (3) and right (4) move
        // with the parent: when it grows by 10 and 20, so does the view. With 0x1212 all four
        // edges stay.
        BRect next = frame;
        next.top += EdgeShift((resizingMode >> 12) & 0xf, dh);
        next.left += EdgeShift((resizingMode >> 8) & 0xf, dw);
        next.bottom += EdgeShift((resizingMode >> 4) & 0xf, dh);
        next.right += EdgeShift(resizingMode & 0xf, dw);
        SetFrame(next);
    }
};

// Each band gets a view of its own that stands in for this one: the same state, drawing
// through a surface over the band's rows of the bitmap. The surface's device offset keeps
// page coordinates, so shapes, glyphs and the phase of patterns land on the same pixels as
// when the whole page is drawn at once. Every band replays every operation; what falls
// outside its rows is clipped away. The view's own state is left as a replay leaves it:
// unchanged, since a picture draws in a state of its own.
bool BView::Data::PlayInBands(const BPicture& picture, BPoint where)
{
    cairo_surface_t* surface = host != nullptr ? host->Surface() : nullptr;
    if (surface == nullptr || renderContext != nullptr ||
        !PicturePlayer::MatchesInBands(picture.fData->ops))
        return false;
    // A clipping region of the view's own is rasterised with the band's edges too.
    for (const ViewState& level : states) {
        if (level.clip != nullptr)
            return false;
    }
    const int32 rows = cairo_image_surface_get_height(surface);
    const int count = band_count(rows);
    if (count < 2)
        return false;
    // The bands write to the pixels behind this surface's back: pending drawing has to be in them
    // before, and cairo has to be told of the change after, with mark_dirty below.
    cairo_surface_flush(surface);
    unsigned char* bits = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    const int columns = cairo_image_surface_get_width(surface);
    SharedAdvances advances;
    const Band whole{nullptr, OffsetInWindow(), VisibleInWindow(), &advances};
    for_each_band(rows, count, [&](int32 top, int32 bottom) {
        // Shares the bitmap's memory, starting at the band's first row: with a stride of 400 and
        // top 50, at byte 20000. Bands cover different rows, so they do not write to the same
        // pixels.
        cairo_surface_t* rowsOfBand = cairo_image_surface_create_for_data(
            bits + size_t(top) * size_t(stride), format, columns, bottom - top, stride);
        // Moves page row top to row 0 of the band: with top 50, what is drawn at y = 50 lands in
        // the band's first row.
        cairo_surface_set_device_offset(rowsOfBand, 0, -top);
        cairo_t* cr = cairo_create(rowsOfBand);
        Band band = whole;
        band.cr = cr;
        BView standIn(frame, nullptr, B_FOLLOW_NONE, 0);
        // A copy for each band, because replaying changes the pen, colours and font while other
        // bands do the same.
        standIn.fData->states = states;
        standIn.fData->band = &band;
        standIn.DrawPicture(&picture, where);
        cairo_destroy(cr);
        cairo_surface_destroy(rowsOfBand);
    });
    cairo_surface_mark_dirty(surface);
    return true;
}

// A new view has no parent, no host and a single drawing state; its frame counts in the
// coordinates of the parent it will be added to.
BView::BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags)
    : BHandler(name), fData(std::make_unique<Data>())
{
    fData->self = this;
    fData->frame = frame;
    fData->resizingMode = resizingMode;
    fData->flags = flags;
}

BView::~BView()
{
    // Leaves the tree first, which also detaches the view and its children from the host. By now
    // the derived part of this object is gone, so its override of DetachedFromWindow is not
    // called, while those of the children still are.
    if (fData->parent != nullptr)
        fData->parent->RemoveChild(this);
    else if (fData->host != nullptr)
        SetHost(nullptr);
    while (!fData->children.empty()) {
        BView* child = fData->children.back();
        // Unlinked before it is deleted, so that the child's destructor finds no parent and the
        // list does not keep a dangling pointer.
        RemoveChild(child);
        delete child;
    }
}

// This hook and the ones down to FrameResized do nothing, so an override need not call the
// inherited version.
void BView::AttachedToWindow() {}

void BView::DetachedFromWindow() {}

void BView::Draw(BRect) {}

void BView::MouseDown(BPoint) {}

void BView::MouseUp(BPoint) {}

void BView::KeyDown(const char*, int32) {}

void BView::FrameMoved(BPoint) {}

void BView::FrameResized(float, float) {}

void BView::GetPreferredSize(float* width, float* height)
{
    // By default the preferred size is the present one, so ResizeToPreferred changes nothing
    // unless a subclass overrides this. Either pointer may be null.
    if (width != nullptr)
        *width = fData->frame.Width();
    if (height != nullptr)
        *height = fData->frame.Height();
}

void BView::ResizeToPreferred()
{
    float width, height;
    // The two variables start uninitialised: an override has to set both.
    GetPreferredSize(&width, &height);
    ResizeTo(width, height);
}

void BView::MakeFocus(bool focus)
{
    if (fData->host == nullptr)
        return;
    // Giving up the focus only works for the view that has it, so MakeFocus(false) cannot take it
    // from another view.
    if (focus)
        fData->host->SetFocus(this);
    else if (IsFocus())
        fData->host->SetFocus(nullptr);
}

void BView::SetViewColor(rgb_color color)
{
    // The background is a property of the view and not of the drawing state: PushState does not
    // save it, and it is not recorded into pictures.
    fData->viewColor = color;
    Invalidate();
}

// The view tree.

void BView::AddChild(BView* child, BView* before)
{
    // A view has at most one parent: one that already has a parent must be removed from it first,
    // and the call is ignored otherwise.
    if (child == nullptr || child == this || child->fData->parent != nullptr)
        return;
    auto& children = fData->children;
    // When before is null or not a child of this view, find gives the end, and the child goes
    // last, in front of its siblings.
    auto at = std::find(children.begin(), children.end(), before);
    children.insert(at, child);
    // Linked before it is attached, so that AttachedToWindow can already use the parent and window
    // coordinates.
    child->fData->parent = this;
    if (fData->host != nullptr) {
        child->SetHost(fData->host);
        child->Invalidate();
    }
}

bool BView::RemoveChild(BView* child)
{
    auto& children = fData->children;
    auto found = std::find(children.begin(), children.end(), child);
    if (child == nullptr || found == children.end())
        return false;
    // Has to happen while the child is still linked, since its place in the window is worked out
    // through its parent.
    if (fData->host != nullptr)
        fData->host->Invalidate(child->fData->FrameInWindow());
    children.erase(found);
    child->fData->parent = nullptr;
    if (child->fData->host != nullptr)
        child->SetHost(nullptr);
    // The child is only unlinked; the caller now owns it and has to delete it or add it elsewhere.
    return true;
}

bool BView::RemoveSelf()
{
    return fData->parent != nullptr && fData->parent->RemoveChild(this);
}

int32 BView::CountChildren() const
{
    return int32(fData->children.size());
}

BView* BView::ChildAt(int32 index) const
{
    if (index < 0 || index >= CountChildren())
        return nullptr;
    return fData->children[size_t(index)];
}

BView* BView::Parent() const
{
    return fData->parent;
}

BView* BView::FindView(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    // Searches depth first, starting with the view itself, so of several views with the same name
    // the first in that order is found. Unnamed views are passed over.
    if (Name() != nullptr && std::strcmp(Name(), name) == 0)
        return const_cast<BView*>(this);
    for (BView* child : fData->children) {
        if (BView* found = child->FindView(name))
            return found;
    }
    return nullptr;
}

BWindow* BView::Window() const
{
    return fData->host != nullptr ? fData->host->Window() : nullptr;
}

void BView::SetHost(ViewHost* host)
{
    if (fData->host == host)
        return;
    if (fData->host != nullptr) {
        // The hook runs while the host is still set, so Window() still works in it. The view is
        // told before its children.
        DetachedFromWindow();
        fData->host->Looper()->RemoveHandler(this);
        fData->host = nullptr;
        for (BView* child : fData->children)
            child->SetHost(nullptr);
    }
    if (host == nullptr)
        return;
    // The host is set and the handler added before the hook, so AttachedToWindow can use both. A
    // child the hook adds is attached by AddChild at once; the loop below reaches it again and
    // SetHost returns at its first check.
    fData->host = host;
    host->Looper()->AddHandler(this);
    AttachedToWindow();
    for (BView* child : fData->children)
        child->SetHost(host);
}

void BView::RenderTree(cairo_t* cr, BRect updateRect)
{
    // In window coordinates. A view that is wholly hidden or outside the update ends the walk
    // here, and its children with it, since they show only within it.
    BRect visible = fData->VisibleInWindow() & updateRect;
    if (!visible.IsValid())
        return;
    cairo_save(cr);
    // A path left in the context would otherwise become part of the clip, because cairo_save does
    // not set the path aside.
    cairo_new_path(cr);
    // Edges are inclusive, so the area is one wider and higher than Width and Height.
    cairo_rectangle(cr, visible.left, visible.top, visible.Width() + 1, visible.Height() + 1);
    cairo_clip(cr);
    rgb_color color = fData->viewColor;
    // The background needs both the flag and a colour other than the transparent one; Draw is
    // called either way.
    if ((fData->flags & B_WILL_DRAW) && color != B_TRANSPARENT_COLOR) {
        cairo_set_source_rgb(cr, color.red / 255.0, color.green / 255.0, color.blue / 255.0);
        cairo_paint(cr);
    }
    // Set around Draw alone: this is what makes Paint draw into the window at once instead of
    // asking for another update.
    fData->renderContext = cr;
    Draw(ConvertFromWindow(visible));
    fData->renderContext = nullptr;
    // After the view's own drawing, so the children cover it; each is clipped to what is visible
    // of this view.
    for (BView* child : fData->children)
        child->RenderTree(cr, visible);
    cairo_restore(cr);
}

BView* BView::ViewAt(BPoint where)
{
    auto& children = fData->children;
    // Backwards, from the frontmost child, so that of overlapping children the one seen on top is
    // found.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        BView* child = *it;
        if (!Covers(child->fData->frame, where))
            continue;
        // From this view's coordinates to the child's: for a child at (10, 10) scrolled to (0,
        // 50), (15, 15) becomes (5, 55).
        BPoint inner = where - child->fData->frame.LeftTop() + child->fData->scroll;
        if (BView* hit = child->ViewAt(inner))
            return hit;
    }
    return Covers(Bounds(), where) ? this : nullptr;
}

void BView::SetScrollBar(orientation which, BScrollBar* bar)
{
    fData->scrollBars[which == B_VERTICAL ? 1 : 0] = bar;
}

BScrollBar* BView::ScrollBar(orientation which) const
{
    return fData->scrollBars[which == B_VERTICAL ? 1 : 0];
}

// Geometry.

BRect BView::Bounds() const
{
    BPoint at = fData->scroll;
    // The frame's size placed at the scroll position: a frame of (10, 20, 109, 69) scrolled to (0,
    // 30) gives (0, 30, 99, 79).
    return BRect(at.x, at.y, at.x + fData->frame.Width(), at.y + fData->frame.Height());
}

BRect BView::Frame() const
{
    return fData->frame;
}

void BView::MoveTo(BPoint where)
{
    fData->SetFrame(fData->frame.OffsetToCopy(where.x, where.y));
}

void BView::MoveTo(float x, float y)
{
    MoveTo(BPoint(x, y));
}

void BView::MoveBy(float dx, float dy)
{
    fData->SetFrame(fData->frame.OffsetByCopy(dx, dy));
}

void BView::ResizeTo(float width, float height)
{
    BRect frame = fData->frame;
    // Width and height are distances between inclusive edges: ResizeTo(99, 49) makes a view of 100
    // by 50 pixels. The left top stays.
    fData->SetFrame(BRect(frame.left, frame.top, frame.left + width, frame.top + height));
}

void BView::ResizeBy(float dw, float dh)
{
    ResizeTo(fData->frame.Width() + dw, fData->frame.Height() + dh);
}

void BView::ScrollTo(BPoint where)
{
    if (where == fData->scroll)
        return;
    // The children move along without a change to their frames, since window offsets subtract each
    // ancestor's scroll position.
    fData->scroll = where;
    Invalidate();
}

void BView::ScrollBy(float dx, float dy)
{
    ScrollTo(fData->scroll + BPoint(dx, dy));
}

uint32 BView::ResizingMode() const
{
    return fData->resizingMode;
}

void BView::SetResizingMode(uint32 mode)
{
    // Nothing moves now; the mode is read the next time the parent changes size.
    fData->resizingMode = mode;
}

uint32 BView::Flags() const
{
    return fData->flags;
}

void BView::SetFlags(uint32 flags)
{
    fData->flags = flags;
}

BPoint BView::ConvertToWindow(BPoint point) const
{
    // Takes frames and scroll positions into account, but not the origin or scale of the drawing
    // state.
    return point + fData->OffsetInWindow();
}

BRect BView::ConvertToWindow(BRect rect) const
{
    BPoint offset = fData->OffsetInWindow();
    return rect.OffsetByCopy(offset.x, offset.y);
}

BPoint BView::ConvertFromWindow(BPoint point) const
{
    return point - fData->OffsetInWindow();
}

BRect BView::ConvertFromWindow(BRect rect) const
{
    BPoint offset = fData->OffsetInWindow();
    return rect.OffsetByCopy(-offset.x, -offset.y);
}

BPoint BView::ConvertToParent(BPoint point) const
{
    return point + fData->frame.LeftTop() - fData->scroll;
}

BRect BView::ConvertToParent(BRect rect) const
{
    BPoint offset = fData->frame.LeftTop() - fData->scroll;
    return rect.OffsetByCopy(offset.x, offset.y);
}

void BView::Invalidate(BRect rect)
{
    // Does nothing for a view without a host. The rectangle is in this view's coordinates.
    if (fData->host != nullptr && rect.IsValid())
        fData->host->Invalidate(ConvertToWindow(rect));
}

void BView::Invalidate()
{
    Invalidate(Bounds());
}

bool BView::IsFocus() const
{
    return fData->host != nullptr && fData->host->CurrentFocus() == this;
}

// Drawing state.

void BView::SetHighColor(rgb_color color)
{
    // The state changes during a recording too, so that HighColor() and what is recorded later
    // agree; the other setters work the same way.
    fData->State().high = color;
    fData->Record(PictureOp::SetHighColor, color);
}

void BView::SetHighColor(uint8 red, uint8 green, uint8 blue, uint8 alpha)
{
    SetHighColor(make_color(red, green, blue, alpha));
}

rgb_color BView::HighColor() const
{
    return fData->states.back().high;
}

void BView::SetLowColor(rgb_color color)
{
    fData->State().low = color;
    fData->Record(PictureOp::SetLowColor, color);
}

void BView::SetLowColor(uint8 red, uint8 green, uint8 blue, uint8 alpha)
{
    SetLowColor(make_color(red, green, blue, alpha));
}

rgb_color BView::LowColor() const
{
    return fData->states.back().low;
}

void BView::SetViewColor(uint8 red, uint8 green, uint8 blue, uint8 alpha)
{
    SetViewColor(make_color(red, green, blue, alpha));
}

rgb_color BView::ViewColor() const
{
    return fData->viewColor;
}

void BView::SetPenSize(float size)
{
    if (!std::isfinite(size))
        return;
    // A negative size becomes 0, and the corrected value is what gets recorded, so a replay ends
    // with the same pen as this view.
    fData->State().penSize = std::max(size, 0.0f);
    fData->Record(PictureOp::SetPenSize, fData->State().penSize);
}

float BView::PenSize() const
{
    return fData->states.back().penSize;
}

void BView::SetScale(float scale)
{
    // A scale that is not positive would make the view's coordinates meaningless.
    if (!std::isfinite(scale) || scale <= 0)
        return;
    fData->State().scale = scale;
    fData->Record(PictureOp::SetScale, scale);
}

float BView::Scale() const
{
    return fData->states.back().scale;
}

void BView::SetOrigin(BPoint origin)
{
    if (!std::isfinite(origin.x) || !std::isfinite(origin.y))
        return;
    fData->State().origin = origin;
    fData->Record(PictureOp::SetOrigin, origin);
}

void BView::SetOrigin(float x, float y)
{
    SetOrigin(BPoint(x, y));
}

BPoint BView::Origin() const
{
    return fData->states.back().origin;
}

void BView::SetDrawingMode(drawing_mode mode)
{
    fData->State().mode = mode;
    fData->Record(PictureOp::SetDrawingMode, uint32(mode));
}

drawing_mode BView::DrawingMode() const
{
    return fData->states.back().mode;
}

void BView::PushState()
{
    fData->states.push_back(fData->State().Pushed());
    fData->Record(PictureOp::PushState);
}

void BView::PopState()
{
    // The first level always stays, since State() needs one. The operation is recorded even when
    // nothing was popped; a replay ignores surplus pops.
    if (fData->states.size() > 1)
        fData->states.pop_back();
    fData->Record(PictureOp::PopState);
}

void BView::MovePenTo(BPoint where)
{
    fData->State().pen = where;
    fData->Record(PictureOp::MovePenTo, where);
}

void BView::MovePenTo(float x, float y)
{
    MovePenTo(BPoint(x, y));
}

void BView::MovePenBy(float dx, float dy)
{
    fData->State().pen += BPoint(dx, dy);
    // Recorded as a distance and not as the resulting place, so on replay it counts from wherever
    // the pen is then.
    fData->Record(PictureOp::MovePenBy, BPoint(dx, dy));
}

BPoint BView::PenLocation() const
{
    return fData->states.back().pen;
}

void BView::SetFont(const BFont* font)
{
    if (font == nullptr)
        return;
    fData->State().font = *font;
    const char* family;
    const char* style;
    font->GetFamilyAndStyle(&family, &style);
    // A picture holds the font by name and size, not the font object itself.
    fData->Record(PictureOp::SetFont, std::string_view(family), std::string_view(style),
                  font->Size());
}

void BView::GetFont(BFont* font) const
{
    if (font != nullptr)
        *font = fData->states.back().font;
}

void BView::SetFontSize(float size)
{
    fData->State().font.SetSize(size);
    // Records the size the font reports after the change, not the argument.
    fData->Record(PictureOp::SetFontSize, fData->State().font.Size());
}

void BView::GetFontHeight(font_height* height) const
{
    fData->states.back().font.GetHeight(height);
}

float BView::StringWidth(const char* string) const
{
    return fData->states.back().font.StringWidth(string);
}

void BView::ConstrainClippingRegion(BRegion* region)
{
    if (region == nullptr) {
        fData->State().clip.reset();
        fData->Record(PictureOp::ClearClipping);
        return;
    }
    // A copy, so the caller may change or delete the region afterwards. Null, above, removes the
    // clipping of the current state.
    fData->State().clip = std::make_shared<const BRegion>(*region);
    fData->Record(PictureOp::ClipToRegion, *region);
}

// Drawing.

void BView::StrokeLine(BPoint end, pattern p)
{
    // Read before the pen moves to the end. The recorded operation holds the end alone, and a
    // replay starts from its own pen, so the pen has to move during a recording as well.
    BPoint start = fData->State().pen;
    fData->State().pen = end;
    if (fData->Record(PictureOp::StrokeLineTo, end, p))
        return;
    fData->Paint([&](Painter& painter) { painter.StrokeLine(start, end, p); });
}

void BView::StrokeLine(BPoint start, BPoint end, pattern p)
{
    fData->State().pen = end;
    if (fData->Record(PictureOp::StrokeLine, start, end, p))
        return;
    fData->Paint([&](Painter& painter) { painter.StrokeLine(start, end, p); });
}

void BView::StrokeRect(BRect rect, pattern p)
{
    if (fData->Record(PictureOp::StrokeRect, rect, p))
        return;
    fData->Paint([&](Painter& painter) { painter.StrokeRect(rect, p); });
}

void BView::FillRect(BRect rect, pattern p)
{
    if (fData->Record(PictureOp::FillRect, rect, p))
        return;
    fData->Paint([&](Painter& painter) { painter.FillRect(rect, p); });
}

void BView::StrokeRoundRect(BRect rect, float xRadius, float yRadius, pattern p)
{
    if (fData->Record(PictureOp::StrokeRoundRect, rect, xRadius, yRadius, p))
        return;
    fData->Paint([&](Painter& painter) { painter.StrokeRoundRect(rect, xRadius, yRadius, p); });
}

void BView::FillRoundRect(BRect rect, float xRadius, float yRadius, pattern p)
{
    if (fData->Record(PictureOp::FillRoundRect, rect, xRadius, yRadius, p))
        return;
    fData->Paint([&](Painter& painter) { painter.FillRoundRect(rect, xRadius, yRadius, p); });
}

void BView::StrokeEllipse(BRect rect, pattern p)
{
    if (fData->Record(PictureOp::StrokeEllipse, rect, p))
        return;
    fData->Paint([&](Painter& painter) { painter.StrokeEllipse(rect, p); });
}

void BView::FillEllipse(BRect rect, pattern p)
{
    if (fData->Record(PictureOp::FillEllipse, rect, p))
        return;
    fData->Paint([&](Painter& painter) { painter.FillEllipse(rect, p); });
}

void BView::StrokeEllipse(BPoint center, float xRadius, float yRadius, pattern p)
{
    // The rectangle around the centre: (50, 50) with radii 20 and 10 becomes (30, 40, 70, 60).
    // Recordings hold the rectangle form only.
    StrokeEllipse(
        BRect(center.x - xRadius, center.y - yRadius, center.x + xRadius, center.y + yRadius), p);
}

void BView::FillEllipse(BPoint center, float xRadius, float yRadius, pattern p)
{
    FillEllipse(
        BRect(center.x - xRadius, center.y - yRadius, center.x + xRadius, center.y + yRadius), p);
}

void BView::StrokeArc(BRect rect, float startAngle, float arcAngle, pattern p)
{
    if (fData->Record(PictureOp::StrokeArc, rect, startAngle, arcAngle, p))
        return;
    fData->Paint([&](Painter& painter) { painter.StrokeArc(rect, startAngle, arcAngle, p); });
}

void BView::FillArc(BRect rect, float startAngle, float arcAngle, pattern p)
{
    if (fData->Record(PictureOp::FillArc, rect, startAngle, arcAngle, p))
        return;
    fData->Paint([&](Painter& painter) { painter.FillArc(rect, startAngle, arcAngle, p); });
}

void BView::StrokeTriangle(BPoint p1, BPoint p2, BPoint p3, pattern p)
{
    // Recorded and drawn as a closed polygon of three points; there is no triangle operation in
    // the recording.
    BPoint points[3] = {p1, p2, p3};
    StrokePolygon(points, 3, true, p);
}

void BView::FillTriangle(BPoint p1, BPoint p2, BPoint p3, pattern p)
{
    BPoint points[3] = {p1, p2, p3};
    FillPolygon(points, 3, p);
}

void BView::StrokePolygon(const BPoint* points, int32 count, bool closed, pattern p)
{
    if (points == nullptr || count <= 0)
        return;
    // Copied into a vector, whose Put writes the number of points ahead of them; the closed flag
    // follows as 1 or 0.
    if (fData->Record(PictureOp::StrokePolygon, std::vector<BPoint>(points, points + count),
                      uint32(closed ? 1 : 0), p))
        return;
    fData->Paint([&](Painter& painter) { painter.StrokePolygon(points, count, closed, p); });
}

void BView::FillPolygon(const BPoint* points, int32 count, pattern p)
{
    if (points == nullptr || count <= 0)
        return;
    if (fData->Record(PictureOp::FillPolygon, std::vector<BPoint>(points, points + count), p))
        return;
    fData->Paint([&](Painter& painter) { painter.FillPolygon(points, count, p); });
}

void BView::StrokeBezier(const BPoint* controlPoints, pattern p)
{
    if (controlPoints == nullptr)
        return;
    // The array must hold four points, whereas BShape::BezierTo takes three and continues from the
    // path's last point.
    const BPoint* c = controlPoints;
    if (fData->Record(PictureOp::StrokeBezier, c[0], c[1], c[2], c[3], p))
        return;
    fData->Paint([&](Painter& painter) { painter.StrokeBezier(c, p); });
}

void BView::FillBezier(const BPoint* controlPoints, pattern p)
{
    if (controlPoints == nullptr)
        return;
    const BPoint* c = controlPoints;
    if (fData->Record(PictureOp::FillBezier, c[0], c[1], c[2], c[3], p))
        return;
    fData->Paint([&](Painter& painter) { painter.FillBezier(c, p); });
}

void BView::StrokeShape(BShape* shape, pattern p)
{
    if (shape == nullptr)
        return;
    // The operations and points are copied into the picture, so the shape may be changed or
    // deleted afterwards.
    if (fData->Record(PictureOp::StrokeShape, *shape, p))
        return;
    fData->Paint([&](Painter& painter) { painter.StrokeShape(*shape, p); });
}

void BView::FillShape(BShape* shape, pattern p)
{
    if (shape == nullptr)
        return;
    if (fData->Record(PictureOp::FillShape, *shape, p))
        return;
    fData->Paint([&](Painter& painter) { painter.FillShape(*shape, p); });
}

void BView::DrawString(const char* string)
{
    if (string != nullptr)
        DrawString(string, int32(std::strlen(string)));
}

void BView::DrawString(const char* string, int32 length)
{
    if (string == nullptr || length <= 0)
        return;
    // Repaired once, before measuring, recording and drawing, so that all three work on the same
    // text.
    std::string text = valid_utf8(string, length);
    // The text is drawn where the pen was, and the pen then moves right by its width: from x = 10,
    // a string 30 wide leaves it at 40.
    BPoint where = fData->State().pen;
    const BFont& font = fData->State().font;
    fData->State().pen.x += fData->band != nullptr ? fData->band->advances->Width(font, text)
                                                   : font.StringWidth(text.c_str());
    // No position is recorded, since a replay draws at its own pen; the overload taking a point
    // records MovePenTo first.
    if (fData->Record(PictureOp::DrawString, std::string_view(text)))
        return;
    fData->Paint([&](Painter& painter) { painter.DrawString(text, where); });
}

void BView::DrawString(const char* string, BPoint where)
{
    MovePenTo(where);
    DrawString(string);
}

void BView::DrawBitmap(const BBitmap* bitmap, BRect source, BRect destination)
{
    if (bitmap == nullptr || bitmap->InitCheck() != B_OK)
        return;
    // The pixels go into the picture, so the bitmap is not needed after the call.
    if (fData->Record(PictureOp::DrawBitmap, source, destination, *bitmap))
        return;
    fData->Paint([&](Painter& painter) { painter.DrawBitmap(*bitmap, source, destination); });
}

bool BView::DrawBitmapRows(BRect source, BRect destination, BitmapDecoder& decoder)
{
    bool copied = false;
    bool sound = true;
    // Tries to decompress straight into the target. When the painter cannot copy, or Paint has no
    // target to draw on, copied stays false and the bitmap is decoded in full below.
    fData->Paint(
        [&](Painter& painter) { copied = painter.CopyRows(source, destination, decoder, &sound); });
    if (copied)
        return sound;
    std::unique_ptr<BBitmap> bitmap = decoder.DecodeAll();
    // No bitmap means that its data is damaged, which ends the replay.
    if (bitmap == nullptr)
        return false;
    DrawBitmap(bitmap.get(), source, destination);
    return true;
}

void BView::DrawBitmap(const BBitmap* bitmap, BRect destination)
{
    if (bitmap != nullptr)
        DrawBitmap(bitmap, bitmap->Bounds(), destination);
}

void BView::DrawBitmap(const BBitmap* bitmap, BPoint where)
{
    // Same size in source and destination, so nothing is scaled: a bitmap of (0, 0, 99, 49) drawn
    // at (10, 20) fills (10, 20, 109, 69).
    if (bitmap != nullptr)
        DrawBitmap(bitmap, bitmap->Bounds(), bitmap->Bounds().OffsetByCopy(where.x, where.y));
}

void BView::DrawBitmap(const BBitmap* bitmap)
{
    DrawBitmap(bitmap, PenLocation());
}

void BView::DrawPicture(const BPicture* picture)
{
    DrawPicture(picture, PenLocation());
}

void BView::DrawPicture(const BPicture* picture, BPoint where)
{
    if (picture == nullptr || picture->InitCheck() != B_OK)
        return;
    // The whole picture is copied into the recording along with its place, and not replayed now.
    if (fData->Record(PictureOp::DrawPicture, where, *picture)) {
        // The recording now holds whatever the picture holds.
        BPicture::Data& recording = *fData->recordings.back()->picture->fData;
        recording.unknownOperations =
            recording.unknownOperations || picture->fData->unknownOperations;
        return;
    }
    if (fData->PlayInBands(*picture, where))
        return;
    // The picture draws in a state of its own, with its origin at `where`.
    PushState();
    // Not recorded, as no recording is open here. The pen starts at the picture's own origin and
    // not where this view left it.
    SetOrigin(where);
    MovePenTo(B_ORIGIN);
    // Damaged pixel data is found only now, as it is decompressed: it sticks to the picture.
    if (!PicturePlayer::Play(picture->fData->ops, picture->fData->version, this))
        picture->fData->status = B_BAD_DATA;
    // Matches the PushState above: Play undoes the picture's own pushes, so the view's state comes
    // back as it was.
    PopState();
}

status_t BView::DrawFlattenedPicture(BDataIO* stream, BPoint where)
{
    if (stream == nullptr)
        return B_BAD_VALUE;
    // Recording needs the picture as an object, so it is read in full first, and a damaged one
    // adds nothing to the recording. Otherwise it is drawn as it is read, and what came before the
    // damage stays drawn.
    if (!fData->recordings.empty()) {
        BPicture picture;
        if (status_t status = picture.Unflatten(stream); status != B_OK)
            return status;
        DrawPicture(&picture, where);
        return B_OK;
    }
    return PicturePlayer::PlayFlattened(stream, this, where);
}

void BView::BeginPicture(BPicture* picture)
{
    if (picture == nullptr)
        return;
    // Replaces what the picture held. The output is left alone, because PictureStreamer::Begin
    // sets it before the recording starts.
    picture->fData->ops.clear();
    picture->fData->version = kPictureVersion;
    picture->fData->status = B_OK;
    picture->fData->unknownOperations = false;
    fData->recordings.push_back(std::make_unique<Data::Recording>(picture));
    const ViewState& state = fData->State();
    const char* family;
    const char* style;
    state.font.GetFamilyAndStyle(&family, &style);
    // The picture opens with the state it is recorded in, so that it looks the same when drawn
    // from a view in another state. Origin, scale and clipping are not written: those come from
    // where it is drawn.
    fData->Record(PictureOp::SetHighColor, state.high);
    fData->Record(PictureOp::SetLowColor, state.low);
    fData->Record(PictureOp::SetPenSize, state.penSize);
    fData->Record(PictureOp::SetDrawingMode, uint32(state.mode));
    fData->Record(PictureOp::SetFont, std::string_view(family), std::string_view(style),
                  state.font.Size());
    fData->Record(PictureOp::MovePenTo, state.pen);
}

BPicture* BView::EndPicture()
{
    if (fData->recordings.empty())
        return nullptr;
    // Fetched before the recording that holds the pointer is destroyed. The picture belongs to the
    // caller of BeginPicture, its status tells whether recording failed, and the view keeps the
    // state the recording left.
    BPicture* picture = fData->recordings.back()->picture;
    fData->recordings.pop_back();
    return picture;
}

void BView::Sync() const
{
    // Drawing into a bitmap is done by the time each call returns; a window draws on its
    // own thread when it updates.
}

void BView::Flush() const {}
