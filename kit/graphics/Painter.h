#pragma once

#include <cairo.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include <GraphicsDefs.h>
#include <Rect.h>

#include "ViewState.h"

class BBitmap;
class BShape;
class BitmapDecoder;
struct EncodedBitmap;

enum class Smoothing { None, Antialiased };

// Draws one call of a view onto a cairo context with the view's semantics. Coordinates
// name units: an inclusive rectangle (l, t, r, b) covers the area from (l, t) to
// (r + 1, b + 1); lines, outlines and the paths of polygons, Béziers and shapes run through
// the centres of the units they join, so a one-unit pen covers whole units at every scale.
// Patterns other than the solid ones repeat every 8 device pixels.
class Painter
{
public:
    // cr's matrix maps window coordinates onto device pixels; viewOffset is where the view's
    // own (0, 0) lies in the window and visible the part of the view that may be drawn, in
    // window coordinates. Nothing is drawn when the levels' transform cannot be inverted.
    Painter(cairo_t* cr, BPoint viewOffset, BRect visible, const std::vector<ViewState>& levels,
            Smoothing smoothing);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    void StrokeLine(BPoint start, BPoint end, const pattern& p);
    void StrokeRect(BRect rect, const pattern& p);
    void FillRect(BRect rect, const pattern& p);
    void StrokeRoundRect(BRect rect, float xRadius, float yRadius, const pattern& p);
    void FillRoundRect(BRect rect, float xRadius, float yRadius, const pattern& p);
    void StrokeEllipse(BRect rect, const pattern& p);
    void FillEllipse(BRect rect, const pattern& p);
    void StrokeArc(BRect rect, float startAngle, float arcAngle, const pattern& p);
    void FillArc(BRect rect, float startAngle, float arcAngle, const pattern& p);
    void StrokePolygon(const BPoint* points, int32 count, bool closed, const pattern& p);
    void FillPolygon(const BPoint* points, int32 count, const pattern& p);
    void StrokeBezier(const BPoint* points, const pattern& p);
    void FillBezier(const BPoint* points, const pattern& p);
    void StrokeShape(const BShape& shape, const pattern& p);
    void FillShape(const BShape& shape, const pattern& p);
    // utf8 must be valid UTF-8; where is the start of the baseline.
    void DrawString(const std::string& utf8, BPoint where);
    // Nearest-neighbour copy of the source pixels onto the destination area; only the part
    // of the source inside the bitmap is drawn.
    void DrawBitmap(const BBitmap& bitmap, BRect source, BRect destination);
    // The same for a bitmap still compressed, when it lands on the target's pixels one to
    // one: its rows are decompressed straight into the target, and *sound tells whether
    // the data held. False, with nothing decoded, when the drawing needs cairo.
    bool CopyRows(BRect source, BRect destination, BitmapDecoder& decoder, bool* sound);

private:
    // Where the pixels of a bitmap land for DrawBitmap: the device-to-pixel matrix, the
    // source pixels drawn (left, top, right, bottom; right and bottom exclusive), and how
    // pixel edges map onto user units.
    struct BitmapMapping {
        cairo_matrix_t deviceToPixels;
        std::array<double, 4> pixels;
        std::array<double, 2> sourceOrigin, destinationOrigin, ratio;

        double UnitX(double x) const
        {
            return destinationOrigin[0] + (x - sourceOrigin[0]) / ratio[0];
        }
        double UnitY(double y) const
        {
            return destinationOrigin[1] + (y - sourceOrigin[1]) / ratio[1];
        }
    };
    // The target rows a one-to-one copy writes: pixel (x, y) goes to device
    // (x - shiftX, y - shiftY), within visible (left, top, right, bottom; right and bottom
    // exclusive).
    struct DeviceRows {
        cairo_surface_t* target;
        int32 shiftX, shiftY;
        std::array<int32, 4> visible;
    };

    bool MapBitmap(BRect pixels, BRect source, BRect destination, BitmapMapping* mapping) const;
    std::optional<DeviceRows> DeviceRowsFor(const EncodedBitmap& bitmap, BRect source,
                                            BRect destination) const;
    // CopyRows for a B_GRAY1 bitmap onto rows the view may draw.
    static bool CopyBilevelRows(const DeviceRows& rows, BitmapDecoder& decoder);
    // Sets the source for the pattern in device space; false when nothing would be drawn.
    bool SetSource(const pattern& p);
    void ClipToPixelsTouched(BRect visible);
    double PenWidth() const;
    void StrokePath();
    void FillPath(cairo_fill_rule_t rule = CAIRO_FILL_RULE_WINDING);
    rgb_color Ink(rgb_color color) const;

    cairo_t* fCr;
    cairo_matrix_t fMatrix{}; // user space of the current level onto device pixels
    double fScale = 1;        // device pixels per unit
    const ViewState& fState;
    Smoothing fSmoothing;
    bool fReady = false;
};
