#pragma once

#include <memory>

#include <GraphicsDefs.h>
#include <Handler.h>
#include <InterfaceDefs.h>
#include <Rect.h>

typedef struct _cairo cairo_t;

class BBitmap;
class BDataIO;
class BFont;
class BPicture;
class BitmapDecoder;
class BRegion;
class BScrollBar;
class BShape;
class BWindow;
class ViewHost;
struct font_height;

// A rectangle of a window (or of an off-screen bitmap) that draws itself and takes input.
// Drawing follows these rules wherever the view is attached: an inclusive rectangle
// (l, t, r, b) covers the area from (l, t) to (r + 1, b + 1) in view units, then the view's
// scale applies, so neighbouring rectangles abut at every scale; lines, outlines and the
// paths of polygons, Béziers and shapes run through the centres of the units they join, so
// a one-unit pen at scale 5 is five pixels wide. Text stands on the baseline at the pen.
// Patterns repeat every 8 device pixels. A view attached to a bitmap draws at once into
// its memory, without anti-aliasing and with exact colours; in an on-screen window a call
// made outside Draw asks the window to draw the view again. While a picture is being
// recorded (BeginPicture), drawing calls are recorded instead.
class BView : public BHandler
{
public:
    BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags);
    ~BView() override; // deletes the child views

    // Hooks.
    virtual void AttachedToWindow();
    virtual void DetachedFromWindow();
    virtual void Draw(BRect updateRect);
    virtual void MouseDown(BPoint where);
    virtual void MouseUp(BPoint where);
    virtual void KeyDown(const char* bytes, int32 numBytes);
    virtual void FrameMoved(BPoint newPosition);
    virtual void FrameResized(float newWidth, float newHeight); // for views with B_FRAME_EVENTS
    virtual void GetPreferredSize(float* width, float* height);
    virtual void ResizeToPreferred();
    virtual void MakeFocus(bool focus = true);
    virtual void SetViewColor(rgb_color color);

    // The view tree.
    void AddChild(BView* child, BView* before = nullptr);
    bool RemoveChild(BView* child);
    bool RemoveSelf();
    int32 CountChildren() const;
    BView* ChildAt(int32 index) const;
    BView* Parent() const;
    BView* FindView(const char* name) const; // this view or a descendant
    BWindow* Window() const;

    // Geometry. Frame is in the parent's coordinates, Bounds in the view's own (scrolled)
    // coordinates. Resizing a view moves and resizes its children by their resizing modes.
    BRect Bounds() const;
    BRect Frame() const;
    void MoveTo(BPoint where);
    void MoveTo(float x, float y);
    void MoveBy(float dx, float dy);
    void ResizeTo(float width, float height);
    void ResizeBy(float dw, float dh);
    void ScrollTo(BPoint where);
    void ScrollBy(float dx, float dy);
    BScrollBar* ScrollBar(orientation which) const;
    uint32 ResizingMode() const;
    void SetResizingMode(uint32 mode);
    uint32 Flags() const;
    void SetFlags(uint32 flags);
    BPoint ConvertToWindow(BPoint point) const;
    BRect ConvertToWindow(BRect rect) const;
    BPoint ConvertFromWindow(BPoint point) const;
    BRect ConvertFromWindow(BRect rect) const;
    BPoint ConvertToParent(BPoint point) const;
    BRect ConvertToParent(BRect rect) const;
    void Invalidate(BRect rect);
    void Invalidate();
    bool IsFocus() const;

    // Drawing state.
    void SetHighColor(rgb_color color);
    void SetHighColor(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255);
    rgb_color HighColor() const;
    void SetLowColor(rgb_color color);
    void SetLowColor(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255);
    rgb_color LowColor() const;
    void SetViewColor(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255);
    rgb_color ViewColor() const;
    void SetPenSize(float size);
    float PenSize() const;
    void SetScale(float scale);
    float Scale() const;
    void SetOrigin(BPoint origin);
    void SetOrigin(float x, float y);
    BPoint Origin() const;
    void SetDrawingMode(drawing_mode mode);
    drawing_mode DrawingMode() const;
    void PushState();
    void PopState();
    void MovePenTo(BPoint where);
    void MovePenTo(float x, float y);
    void MovePenBy(float dx, float dy);
    BPoint PenLocation() const;
    void SetFont(const BFont* font);
    void GetFont(BFont* font) const;
    void SetFontSize(float size);
    void GetFontHeight(font_height* height) const;
    float StringWidth(const char* string) const;
    // Limits drawing to the region (in view coordinates); null lifts the limit.
    void ConstrainClippingRegion(BRegion* region);

    // Drawing.
    void StrokeLine(BPoint end, pattern p = B_SOLID_HIGH);
    void StrokeLine(BPoint start, BPoint end, pattern p = B_SOLID_HIGH);
    void StrokeRect(BRect rect, pattern p = B_SOLID_HIGH);
    void FillRect(BRect rect, pattern p = B_SOLID_HIGH);
    void StrokeRoundRect(BRect rect, float xRadius, float yRadius, pattern p = B_SOLID_HIGH);
    void FillRoundRect(BRect rect, float xRadius, float yRadius, pattern p = B_SOLID_HIGH);
    void StrokeEllipse(BRect rect, pattern p = B_SOLID_HIGH);
    void FillEllipse(BRect rect, pattern p = B_SOLID_HIGH);
    void StrokeEllipse(BPoint center, float xRadius, float yRadius, pattern p = B_SOLID_HIGH);
    void FillEllipse(BPoint center, float xRadius, float yRadius, pattern p = B_SOLID_HIGH);
    // Angles in degrees, counter-clockwise from the positive x axis.
    void StrokeArc(BRect rect, float startAngle, float arcAngle, pattern p = B_SOLID_HIGH);
    void FillArc(BRect rect, float startAngle, float arcAngle, pattern p = B_SOLID_HIGH);
    void StrokeTriangle(BPoint p1, BPoint p2, BPoint p3, pattern p = B_SOLID_HIGH);
    void FillTriangle(BPoint p1, BPoint p2, BPoint p3, pattern p = B_SOLID_HIGH);
    void StrokePolygon(const BPoint* points, int32 count, bool closed = true,
                       pattern p = B_SOLID_HIGH);
    void FillPolygon(const BPoint* points, int32 count, pattern p = B_SOLID_HIGH);
    // Four points: start, two control points, end.
    void StrokeBezier(const BPoint* controlPoints, pattern p = B_SOLID_HIGH);
    void FillBezier(const BPoint* controlPoints, pattern p = B_SOLID_HIGH);
    void StrokeShape(BShape* shape, pattern p = B_SOLID_HIGH);
    void FillShape(BShape* shape, pattern p = B_SOLID_HIGH);
    // At the pen, on the baseline; the pen advances by the string's width.
    void DrawString(const char* string);
    void DrawString(const char* string, int32 length);
    void DrawString(const char* string, BPoint where);
    // Nearest-neighbour: source pixels (inclusive) onto destination units, so a bitmap of
    // 360 dpi pixels drawn into 1/72 inch units at scale 5 is copied pixel for pixel. Only
    // the part of the source inside the bitmap is drawn.
    void DrawBitmap(const BBitmap* bitmap, BRect source, BRect destination);
    void DrawBitmap(const BBitmap* bitmap, BRect destination);
    void DrawBitmap(const BBitmap* bitmap, BPoint where);
    void DrawBitmap(const BBitmap* bitmap);
    // Replays the picture with its origin at the pen (or at where).
    void DrawPicture(const BPicture* picture);
    void DrawPicture(const BPicture* picture, BPoint where);
    // Replays a flattened picture (docs/formats.md) as it is read from the stream, with its
    // origin at where, without holding it: a page's photograph is tens of megabytes. Every
    // operation is checked as it comes: B_BAD_DATA at the first damaged one, with what came
    // before it drawn and the stream left within the picture. A view that records reads the
    // picture whole and records it.
    status_t DrawFlattenedPicture(BDataIO* stream, BPoint where);

    // Records the following drawing calls into the picture until EndPicture.
    void BeginPicture(BPicture* picture);
    BPicture* EndPicture();

    // Returns once all drawing so far has reached the bitmap or window.
    void Sync() const;
    void Flush() const;

private:
    friend class BWindow;
    friend class BitmapViewHost;
    friend class BScrollBar;
    friend class PicturePlayer;

    // DrawBitmap for a bitmap still compressed in a picture: decompressed straight into
    // the target where it lands on its pixels one to one. False when its data is damaged.
    bool DrawBitmapRows(BRect source, BRect destination, BitmapDecoder& decoder);

    // Sets the host on this view and its descendants; calls AttachedToWindow on each,
    // parents first (or DetachedFromWindow when host is null).
    void SetHost(ViewHost* host);
    // Draws this view and its descendants into cr, whose user space is the window's
    // coordinate space, limited to updateRect in window coordinates.
    void RenderTree(cairo_t* cr, BRect updateRect);
    // The deepest descendant (or this view) whose frame holds the point, given in this
    // view's own coordinates; null when none does.
    BView* ViewAt(BPoint where);
    void SetScrollBar(orientation which, BScrollBar* bar);

    struct Data;
    std::unique_ptr<Data> fData;
};
