#include "Painter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include <Bitmap.h>
#include <Shape.h>

#include "BandedReplay.h"
#include "BitmapDecoder.h"
#include "GlyphMasks.h"
#include "GrayPixels.h"
#include "TextSupport.h"

namespace
{

// Glyphs larger than this many device pixels are filled as outlines: cairo would otherwise
// render each into an image of that size.
constexpr double kLargestCachedGlyph = 256;
// FreeType refuses faces much larger than this (and cairo then loses memory); text this
// large would not fit on any bitmap.
constexpr double kLargestText = 16384;

// Device coordinates are kept within this many pixels of the origin, far beyond any surface
// yet well inside the range of cairo's fixed-point arithmetic, which fails on larger ones.
constexpr double kDeviceLimit = 1 << 21;

double Bounded(double value)
{
    return std::fabs(value) <= kDeviceLimit ? value : value > 0 ? kDeviceLimit : -kDeviceLimit;
}

// Builds a cairo path from user coordinates, mapping them onto device pixels here: the
// context's own matrix stays the identity.
class DevicePath
{
public:
    DevicePath(cairo_t* cr, const cairo_matrix_t& matrix) : fCr(cr), fMatrix(matrix)
    {
        cairo_new_path(cr);
    }

    void MoveTo(double x, double y)
    {
        Map(&x, &y);
        cairo_move_to(fCr, x, y);
    }

    void LineTo(double x, double y)
    {
        Map(&x, &y);
        cairo_line_to(fCr, x, y);
    }

    void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3)
    {
        Map(&x1, &y1);
        Map(&x2, &y2);
        Map(&x3, &y3);
        cairo_curve_to(fCr, x1, y1, x2, y2, x3, y3);
    }

    void Close() { cairo_close_path(fCr); }

    // The area (x0, y0)-(x1, y1).
    void Rectangle(double x0, double y0, double x1, double y1)
    {
        MoveTo(x0, y0);
        LineTo(x1, y0);
        LineTo(x1, y1);
        LineTo(x0, y1);
        Close();
    }

private:
    void Map(double* x, double* y) const
    {
        cairo_matrix_transform_point(&fMatrix, x, y);
        *x = Bounded(*x);
        *y = Bounded(*y);
    }

    cairo_t* fCr;
    cairo_matrix_t fMatrix;
};

// Pattern bits name the pixels of an 8 by 8 tile, bit 7 of a row the leftmost.
bool PatternBit(const pattern& p, int x, int y)
{
    return (p.data[y] >> (7 - x)) & 1;
}

uint32 PremultipliedPixel(rgb_color c)
{
    auto scaled = [&](uint8 v) { return uint32((v * c.alpha + 127) / 255); };
    return (uint32(c.alpha) << 24) | (scaled(c.red) << 16) | (scaled(c.green) << 8) |
           scaled(c.blue);
}

double Radians(double degrees)
{
    return degrees * std::numbers::pi / 180;
}

// Appends the arc of the ellipse (cx, cy, rx, ry) from angle a0 by sweep (radians,
// counter-clockwise on the screen, y downwards), as Bézier pieces of at most a quarter
// turn. The path must already stand at the arc's start.
void AppendArc(DevicePath& path, double cx, double cy, double rx, double ry, double a0,
               double sweep)
{
    int pieces = std::max(1, int(std::ceil(std::fabs(sweep) / (std::numbers::pi / 2) - 1e-9)));
    double step = sweep / pieces;
    double k = 4.0 / 3.0 * std::tan(step / 4);
    for (int i = 0; i < pieces; i++) {
        double a = a0 + i * step;
        double b = a + step;
        double x0 = cx + rx * std::cos(a), y0 = cy - ry * std::sin(a);
        double x1 = cx + rx * std::cos(b), y1 = cy - ry * std::sin(b);
        path.CurveTo(x0 - k * rx * std::sin(a), y0 - k * ry * std::cos(a),
                     x1 + k * rx * std::sin(b), y1 + k * ry * std::cos(b), x1, y1);
    }
}

void ArcStart(DevicePath& path, double cx, double cy, double rx, double ry, double a0, bool move)
{
    double x = cx + rx * std::cos(a0), y = cy - ry * std::sin(a0);
    if (move)
        path.MoveTo(x, y);
    else
        path.LineTo(x, y);
}

// An ellipse inscribed in the area (x0, y0)-(x1, y1).
void AppendEllipse(DevicePath& path, double x0, double y0, double x1, double y1)
{
    double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, rx = (x1 - x0) / 2, ry = (y1 - y0) / 2;
    ArcStart(path, cx, cy, rx, ry, 0, true);
    AppendArc(path, cx, cy, rx, ry, 0, 2 * std::numbers::pi);
    path.Close();
}

void AppendRoundRect(DevicePath& path, double x0, double y0, double x1, double y1, double rx,
                     double ry)
{
    rx = std::clamp(rx, 0.0, (x1 - x0) / 2);
    ry = std::clamp(ry, 0.0, (y1 - y0) / 2);
    if (rx <= 0 || ry <= 0) {
        path.Rectangle(x0, y0, x1, y1);
        return;
    }
    constexpr double quarter = std::numbers::pi / 2;
    path.MoveTo(x0 + rx, y0);
    path.LineTo(x1 - rx, y0);
    AppendArc(path, x1 - rx, y0 + ry, rx, ry, quarter, -quarter);
    path.LineTo(x1, y1 - ry);
    AppendArc(path, x1 - rx, y1 - ry, rx, ry, 0, -quarter);
    path.LineTo(x0 + rx, y1);
    AppendArc(path, x0 + rx, y1 - ry, rx, ry, -quarter, -quarter);
    path.LineTo(x0, y0 + ry);
    AppendArc(path, x0 + rx, y0 + ry, rx, ry, 2 * quarter, -quarter);
    path.Close();
}

// The arc's start and sweep in radians; sweeps beyond a full turn are one full turn.
void ArcAngles(float startAngle, float arcAngle, double* a0, double* sweep)
{
    *a0 = Radians(std::fmod(double(startAngle), 360.0));
    *sweep = Radians(std::clamp(double(arcAngle), -360.0, 360.0));
}

void AppendCentredPoints(DevicePath& path, const BPoint* points, int32 count)
{
    path.MoveTo(points[0].x + 0.5, points[0].y + 0.5);
    for (int32 i = 1; i < count; i++)
        path.LineTo(points[i].x + 0.5, points[i].y + 0.5);
}

// Four points: start, two control points, end.
void AppendCentredBezier(DevicePath& path, const BPoint* points)
{
    AppendCentredPoints(path, points, 1);
    path.CurveTo(points[1].x + 0.5, points[1].y + 0.5, points[2].x + 0.5, points[2].y + 0.5,
                 points[3].x + 0.5, points[3].y + 0.5);
}

void AppendShape(DevicePath& path, const BShape& shape)
{
    const std::vector<BPoint>& points = shape.Points();
    size_t next = 0;
    for (BShape::Op op : shape.Ops()) {
        switch (op) {
        case BShape::Op::MoveTo:
            path.MoveTo(points[next].x + 0.5, points[next].y + 0.5);
            next++;
            break;
        case BShape::Op::LineTo:
            path.LineTo(points[next].x + 0.5, points[next].y + 0.5);
            next++;
            break;
        case BShape::Op::BezierTo:
            path.CurveTo(points[next].x + 0.5, points[next].y + 0.5, points[next + 1].x + 0.5,
                         points[next + 1].y + 0.5, points[next + 2].x + 0.5,
                         points[next + 2].y + 0.5);
            next += 3;
            break;
        case BShape::Op::Close:
            path.Close();
            break;
        }
    }
}

// A B_GRAY8 bitmap as an opaque colour image cairo can draw from.
cairo_surface_t* GrayAsColor(const BBitmap& bitmap)
{
    int width = bitmap.Bounds().IntegerWidth() + 1;
    int height = bitmap.Bounds().IntegerHeight() + 1;
    cairo_surface_t* color = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(color) != CAIRO_STATUS_SUCCESS)
        return color;
    cairo_surface_flush(color);
    auto* out = cairo_image_surface_get_data(color);
    int outStride = cairo_image_surface_get_stride(color);
    const auto* in = static_cast<const uint8*>(bitmap.Bits());
    for (int y = 0; y < height; y++) {
        auto* row = reinterpret_cast<uint32*>(out + size_t(y) * outStride);
        const uint8* grays = in + size_t(y) * bitmap.BytesPerRow();
        opaque_pixels_from_gray(grays, row, size_t(width));
    }
    cairo_surface_mark_dirty(color);
    return color;
}

// pixman reaches source pixels in 16.16 fixed point, and cairo draws nothing at all from an
// image close to 32768 pixels wide or tall: larger bitmaps are drawn in tiles.
constexpr int kBitmapTile = 8192;

// Whether a step of one device pixel, across or down, passes over more than one pixel of the
// image. Sampled at one point a device pixel, such an image would lose the lines and dots that
// fall between the samples: it is averaged over the area each device pixel covers instead.
bool shrinks(const cairo_matrix_t& deviceToPixels)
{
    return std::hypot(deviceToPixels.xx, deviceToPixels.yx) > 1 ||
           std::hypot(deviceToPixels.xy, deviceToPixels.yy) > 1;
}

// The tile of the image at (x, y), at most kBitmapTile pixels square, sampled through
// deviceToPixels as the whole image would be. The tile shares the image's memory.
cairo_pattern_t* tile_pattern(cairo_surface_t* image, int x, int y,
                              const cairo_matrix_t& deviceToPixels)
{
    cairo_surface_t* tile = cairo_surface_reference(image);
    int width = cairo_image_surface_get_width(image);
    int height = cairo_image_surface_get_height(image);
    if (width > kBitmapTile || height > kBitmapTile) {
        cairo_format_t format = cairo_image_surface_get_format(image);
        int stride = cairo_image_surface_get_stride(image);
        int bytesPerPixel = format == CAIRO_FORMAT_A8 ? 1 : 4;
        unsigned char* data = cairo_image_surface_get_data(image) + size_t(y) * size_t(stride) +
                              size_t(x) * size_t(bytesPerPixel);
        cairo_surface_destroy(tile);
        tile = cairo_image_surface_create_for_data(data, format, std::min(kBitmapTile, width - x),
                                                   std::min(kBitmapTile, height - y), stride);
    }
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(tile);
    cairo_surface_destroy(tile);
    cairo_matrix_t toTile;
    cairo_matrix_init_translate(&toTile, -x, -y);
    cairo_matrix_t matrix;
    cairo_matrix_multiply(&matrix, &deviceToPixels, &toTile);
    cairo_pattern_set_filter(pattern,
                             shrinks(deviceToPixels) ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_pattern_set_matrix(pattern, &matrix);
    return pattern;
}

bool Whole(double value)
{
    return value == std::floor(value) && std::fabs(value) <= kDeviceLimit;
}

} // namespace

Painter::Painter(cairo_t* cr, BPoint viewOffset, BRect visible,
                 const std::vector<ViewState>& levels, Smoothing smoothing)
    : fCr(cr), fState(levels.back()), fSmoothing(smoothing)
{
    cairo_save(fCr);
    cairo_set_antialias(fCr, smoothing == Smoothing::None ? CAIRO_ANTIALIAS_NONE
                                                          : CAIRO_ANTIALIAS_DEFAULT);
    cairo_font_options_t* options = create_font_options(
        smoothing == Smoothing::None ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_options(fCr, options);
    cairo_font_options_destroy(options);
    if (!visible.IsValid())
        return;
    // Paths are mapped onto device pixels by DevicePath; the context itself draws in device
    // space, where nothing a picture says can put it into an error state.
    cairo_get_matrix(fCr, &fMatrix);
    cairo_identity_matrix(fCr);
    ClipToPixelsTouched(visible);

    cairo_matrix_translate(&fMatrix, viewOffset.x, viewOffset.y);
    for (const ViewState& level : levels) {
        cairo_matrix_translate(&fMatrix, level.origin.x, level.origin.y);
        cairo_matrix_scale(&fMatrix, level.scale, level.scale);
        if (level.clip == nullptr)
            continue;
        DevicePath clip(fCr, fMatrix);
        for (int32 i = 0; i < level.clip->CountRects(); i++) {
            BRect rect = level.clip->RectAt(i);
            clip.Rectangle(rect.left, rect.top, double(rect.right) + 1, double(rect.bottom) + 1);
        }
        cairo_set_fill_rule(fCr, CAIRO_FILL_RULE_WINDING);
        cairo_clip(fCr);
    }
    cairo_matrix_t inverse = fMatrix;
    fScale = std::sqrt(std::fabs(fMatrix.xx * fMatrix.yy - fMatrix.xy * fMatrix.yx));
    fReady = cairo_matrix_invert(&inverse) == CAIRO_STATUS_SUCCESS && std::isfinite(fScale) &&
             fScale > 0;
}

Painter::~Painter()
{
    cairo_restore(fCr);
}

void Painter::ClipToPixelsTouched(BRect visible)
{
    // A view may draw on every pixel its frame reaches into: the last column of a bitmap
    // whose bounds end within a pixel belongs to the view that fills those bounds.
    double x0 = visible.left, y0 = visible.top;
    double x1 = double(visible.right) + 1, y1 = double(visible.bottom) + 1;
    cairo_matrix_transform_point(&fMatrix, &x0, &y0);
    cairo_matrix_transform_point(&fMatrix, &x1, &y1);
    double left = Bounded(std::floor(std::min(x0, x1)));
    double right = Bounded(std::ceil(std::max(x0, x1)));
    double top = Bounded(std::floor(std::min(y0, y1)));
    double bottom = Bounded(std::ceil(std::max(y0, y1)));
    cairo_new_path(fCr);
    cairo_rectangle(fCr, left, top, right - left, bottom - top);
    cairo_clip(fCr);
}

rgb_color Painter::Ink(rgb_color color) const
{
    if (fState.mode != B_OP_ALPHA)
        color.alpha = 255;
    return color;
}

bool Painter::SetSource(const pattern& p)
{
    if (!fReady)
        return false;
    bool overlay = fState.mode == B_OP_OVER;
    if (overlay && p == B_SOLID_LOW)
        return false;
    cairo_set_operator(fCr, fState.mode == B_OP_COPY ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_OVER);
    if (p == B_SOLID_HIGH || p == B_SOLID_LOW) {
        rgb_color c = Ink(p == B_SOLID_HIGH ? fState.high : fState.low);
        cairo_set_source_rgba(fCr, c.red / 255.0, c.green / 255.0, c.blue / 255.0, c.alpha / 255.0);
        return true;
    }
    cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
    cairo_surface_flush(tile);
    unsigned char* data = cairo_image_surface_get_data(tile);
    int stride = cairo_image_surface_get_stride(tile);
    uint32 high = PremultipliedPixel(Ink(fState.high));
    uint32 low = overlay ? 0 : PremultipliedPixel(Ink(fState.low));
    for (int y = 0; y < 8; y++) {
        auto* row = reinterpret_cast<uint32*>(data + y * stride);
        for (int x = 0; x < 8; x++)
            row[x] = PatternBit(p, x, y) ? high : low;
    }
    cairo_surface_mark_dirty(tile);
    cairo_pattern_t* source = cairo_pattern_create_for_surface(tile);
    cairo_pattern_set_extend(source, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(source, CAIRO_FILTER_NEAREST);
    cairo_set_source(fCr, source);
    cairo_pattern_destroy(source);
    cairo_surface_destroy(tile);
    return true;
}

double Painter::PenWidth() const
{
    // A pen thinner than a device pixel still draws one pixel wide.
    return std::max(double(fState.penSize), 1 / fScale);
}

void Painter::StrokePath()
{
    cairo_set_line_width(fCr, std::min(PenWidth() * fScale, kDeviceLimit));
    cairo_set_line_cap(fCr, CAIRO_LINE_CAP_SQUARE);
    cairo_set_line_join(fCr, CAIRO_LINE_JOIN_MITER);
    cairo_stroke(fCr);
}

void Painter::FillPath(cairo_fill_rule_t rule)
{
    cairo_set_fill_rule(fCr, rule);
    cairo_fill(fCr);
}

void Painter::StrokeLine(BPoint start, BPoint end, const pattern& p)
{
    if (!SetSource(p))
        return;
    // The line's outline is built here: cairo draws nothing for a zero-length line with
    // square caps, where a one-unit line must still cover its unit.
    double half = PenWidth() / 2;
    double x0 = start.x + 0.5, y0 = start.y + 0.5, x1 = end.x + 0.5, y1 = end.y + 0.5;
    double length = std::hypot(x1 - x0, y1 - y0);
    double dx = length > 0 ? (x1 - x0) / length : 1, dy = length > 0 ? (y1 - y0) / length : 0;
    double ux = dx * half, uy = dy * half; // along the line
    double nx = -uy, ny = ux;              // across it
    DevicePath path(fCr, fMatrix);
    path.MoveTo(x0 - ux + nx, y0 - uy + ny);
    path.LineTo(x1 + ux + nx, y1 + uy + ny);
    path.LineTo(x1 + ux - nx, y1 + uy - ny);
    path.LineTo(x0 - ux - nx, y0 - uy - ny);
    path.Close();
    FillPath();
}

void Painter::StrokeRect(BRect rect, const pattern& p)
{
    if (!rect.IsValid() || !SetSource(p))
        return;
    // The frame is filled as the area between two rectangles, so a one-unit pen covers
    // exactly the units of the rectangle's edges.
    double half = PenWidth() / 2;
    double x0 = rect.left + 0.5, y0 = rect.top + 0.5;
    double x1 = rect.right + 0.5, y1 = rect.bottom + 0.5;
    DevicePath path(fCr, fMatrix);
    path.Rectangle(x0 - half, y0 - half, x1 + half, y1 + half);
    if (x1 - x0 > 2 * half && y1 - y0 > 2 * half)
        path.Rectangle(x0 + half, y0 + half, x1 - half, y1 - half);
    FillPath(CAIRO_FILL_RULE_EVEN_ODD);
}

void Painter::FillRect(BRect rect, const pattern& p)
{
    if (!rect.IsValid() || !SetSource(p))
        return;
    DevicePath path(fCr, fMatrix);
    path.Rectangle(rect.left, rect.top, double(rect.right) + 1, double(rect.bottom) + 1);
    FillPath();
}

void Painter::StrokeRoundRect(BRect rect, float xRadius, float yRadius, const pattern& p)
{
    if (!rect.IsValid() || !SetSource(p))
        return;
    DevicePath path(fCr, fMatrix);
    AppendRoundRect(path, rect.left + 0.5, rect.top + 0.5, rect.right + 0.5, rect.bottom + 0.5,
                    xRadius, yRadius);
    StrokePath();
}

void Painter::FillRoundRect(BRect rect, float xRadius, float yRadius, const pattern& p)
{
    if (!rect.IsValid() || !SetSource(p))
        return;
    DevicePath path(fCr, fMatrix);
    AppendRoundRect(path, rect.left, rect.top, double(rect.right) + 1, double(rect.bottom) + 1,
                    xRadius, yRadius);
    FillPath();
}

void Painter::StrokeEllipse(BRect rect, const pattern& p)
{
    if (!rect.IsValid() || !SetSource(p))
        return;
    DevicePath path(fCr, fMatrix);
    AppendEllipse(path, rect.left + 0.5, rect.top + 0.5, rect.right + 0.5, rect.bottom + 0.5);
    StrokePath();
}

void Painter::FillEllipse(BRect rect, const pattern& p)
{
    if (!rect.IsValid() || !SetSource(p))
        return;
    DevicePath path(fCr, fMatrix);
    AppendEllipse(path, rect.left, rect.top, double(rect.right) + 1, double(rect.bottom) + 1);
    FillPath();
}

void Painter::StrokeArc(BRect rect, float startAngle, float arcAngle, const pattern& p)
{
    if (!rect.IsValid() || !SetSource(p))
        return;
    double cx = (double(rect.left) + rect.right + 1) / 2;
    double cy = (double(rect.top) + rect.bottom + 1) / 2;
    double rx = (double(rect.right) - rect.left) / 2, ry = (double(rect.bottom) - rect.top) / 2;
    double a0, sweep;
    ArcAngles(startAngle, arcAngle, &a0, &sweep);
    DevicePath path(fCr, fMatrix);
    ArcStart(path, cx, cy, rx, ry, a0, true);
    AppendArc(path, cx, cy, rx, ry, a0, sweep);
    StrokePath();
}

void Painter::FillArc(BRect rect, float startAngle, float arcAngle, const pattern& p)
{
    if (!rect.IsValid() || !SetSource(p))
        return;
    double cx = (double(rect.left) + rect.right + 1) / 2;
    double cy = (double(rect.top) + rect.bottom + 1) / 2;
    double rx = (double(rect.right) + 1 - rect.left) / 2;
    double ry = (double(rect.bottom) + 1 - rect.top) / 2;
    double a0, sweep;
    ArcAngles(startAngle, arcAngle, &a0, &sweep);
    DevicePath path(fCr, fMatrix);
    path.MoveTo(cx, cy);
    ArcStart(path, cx, cy, rx, ry, a0, false);
    AppendArc(path, cx, cy, rx, ry, a0, sweep);
    path.Close();
    FillPath();
}

void Painter::StrokePolygon(const BPoint* points, int32 count, bool closed, const pattern& p)
{
    if (points == nullptr || count <= 0 || !SetSource(p))
        return;
    DevicePath path(fCr, fMatrix);
    AppendCentredPoints(path, points, count);
    if (closed)
        path.Close();
    StrokePath();
}

void Painter::FillPolygon(const BPoint* points, int32 count, const pattern& p)
{
    if (points == nullptr || count <= 0 || !SetSource(p))
        return;
    DevicePath path(fCr, fMatrix);
    AppendCentredPoints(path, points, count);
    path.Close();
    FillPath();
}

void Painter::StrokeBezier(const BPoint* points, const pattern& p)
{
    if (points == nullptr || !SetSource(p))
        return;
    DevicePath path(fCr, fMatrix);
    AppendCentredBezier(path, points);
    StrokePath();
}

void Painter::FillBezier(const BPoint* points, const pattern& p)
{
    if (points == nullptr || !SetSource(p))
        return;
    DevicePath path(fCr, fMatrix);
    AppendCentredBezier(path, points);
    path.Close();
    FillPath();
}

void Painter::StrokeShape(const BShape& shape, const pattern& p)
{
    if (!SetSource(p))
        return;
    DevicePath path(fCr, fMatrix);
    AppendShape(path, shape);
    StrokePath();
}

void Painter::FillShape(const BShape& shape, const pattern& p)
{
    if (!SetSource(p))
        return;
    DevicePath path(fCr, fMatrix);
    AppendShape(path, shape);
    FillPath();
}

void Painter::DrawString(const std::string& utf8, BPoint where)
{
    cairo_font_face_t* face = fState.font.CairoFace();
    if (utf8.empty() || face == nullptr || !SetSource(B_SOLID_HIGH))
        return;
    double x = where.x, y = where.y;
    cairo_matrix_transform_point(&fMatrix, &x, &y);
    double size = fState.font.Size() * fScale;
    if (std::fabs(x) > kDeviceLimit || std::fabs(y) > kDeviceLimit || size > kLargestText)
        return;
    if (fSmoothing == Smoothing::None && !text_may_reach_clip(fCr, face, size, y))
        return;
    cairo_new_path(fCr);
    cairo_set_font_face(fCr, face);
    cairo_set_font_size(fCr, size);
    cairo_move_to(fCr, x, y);
    if (size > kLargestCachedGlyph) {
        cairo_text_path(fCr, utf8.c_str());
        FillPath();
    } else if (fSmoothing == Smoothing::None) {
        // Through a mask that is fully set or clear, an opaque ink over the pixels gives
        // what copying it gives, and pixman composites the former much faster.
        if (fState.mode == B_OP_COPY)
            cairo_set_operator(fCr, CAIRO_OPERATOR_OVER);
        show_text_masked(fCr, cairo_get_scaled_font(fCr), size, utf8, x, y);
    } else {
        cairo_show_text(fCr, utf8.c_str());
    }
}

bool Painter::MapBitmap(BRect pixels, BRect source, BRect destination, BitmapMapping* mapping) const
{
    if (!fReady || !source.IsValid() || !destination.IsValid())
        return false;
    // Areas: the source pixels [left, right + 1) and the destination units likewise.
    double sx0 = source.left, sy0 = source.top;
    double sx1 = double(source.right) + 1, sy1 = double(source.bottom) + 1;
    double dx0 = destination.left, dy0 = destination.top;
    double dx1 = double(destination.right) + 1, dy1 = double(destination.bottom) + 1;
    double xRatio = (sx1 - sx0) / (dx1 - dx0), yRatio = (sy1 - sy0) / (dy1 - dy0);
    double cx0 = std::max(sx0, 0.0), cy0 = std::max(sy0, 0.0);
    double cx1 = std::min(sx1, double(pixels.right) + 1);
    double cy1 = std::min(sy1, double(pixels.bottom) + 1);
    if (!(cx0 < cx1 && cy0 < cy1))
        return false;
    // Pattern space is the bitmap's pixels: p = s0 + (u - d0) * ratio for a user point u,
    // reached from device space through the inverse of the view's transform.
    cairo_matrix_t toPixels, toUser = fMatrix;
    cairo_matrix_init(&toPixels, xRatio, 0, 0, yRatio, sx0 - dx0 * xRatio, sy0 - dy0 * yRatio);
    cairo_matrix_invert(&toUser);
    cairo_matrix_multiply(&mapping->deviceToPixels, &toUser, &toPixels);
    cairo_matrix_t check = mapping->deviceToPixels;
    if (cairo_matrix_invert(&check) != CAIRO_STATUS_SUCCESS)
        return false;
    mapping->pixels = {cx0, cy0, cx1, cy1};
    mapping->sourceOrigin = {sx0, sy0};
    mapping->destinationOrigin = {dx0, dy0};
    mapping->ratio = {xRatio, yRatio};
    return true;
}

void Painter::DrawBitmap(const BBitmap& bitmap, BRect source, BRect destination)
{
    BitmapMapping mapping;
    if (bitmap.InitCheck() != B_OK || !MapBitmap(bitmap.Bounds(), source, destination, &mapping))
        return;
    cairo_surface_t* surface = bitmap.ColorSpace() == B_GRAY8
                                   ? GrayAsColor(bitmap)
                                   : cairo_surface_reference(bitmap.Surface());
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return;
    }
    cairo_set_operator(fCr, fState.mode == B_OP_COPY ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_OVER);
    const auto [cx0, cy0, cx1, cy1] = mapping.pixels;
    // Tiles meet on shared edges, and every device pixel takes its colour from the one tile
    // its centre lies in, so the tiles draw what one image would.
    for (int ty = int(cy0) / kBitmapTile * kBitmapTile; ty < cy1; ty += kBitmapTile) {
        for (int tx = int(cx0) / kBitmapTile * kBitmapTile; tx < cx1; tx += kBitmapTile) {
            cairo_pattern_t* image = tile_pattern(surface, tx, ty, mapping.deviceToPixels);
            cairo_set_source(fCr, image);
            cairo_pattern_destroy(image);
            double x0 = std::max(cx0, double(tx)), x1 = std::min(cx1, double(tx + kBitmapTile));
            double y0 = std::max(cy0, double(ty)), y1 = std::min(cy1, double(ty + kBitmapTile));
            DevicePath path(fCr, fMatrix);
            path.Rectangle(mapping.UnitX(x0), mapping.UnitY(y0), mapping.UnitX(x1),
                           mapping.UnitY(y1));
            FillPath();
        }
    }
    cairo_surface_destroy(surface);
}

std::optional<Painter::DeviceRows> Painter::DeviceRowsFor(const EncodedBitmap& bitmap, BRect source,
                                                          BRect destination) const
{
    // Opaque pixels replace what lies below in every drawing mode.
    if (bitmap.space != B_RGB32 && bitmap.space != B_GRAY8 && bitmap.space != B_GRAY1)
        return std::nullopt;
    cairo_surface_t* target = cairo_get_target(fCr);
    double offsetX, offsetY;
    cairo_surface_get_device_offset(target, &offsetX, &offsetY);
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(target) != CAIRO_FORMAT_RGB24 || offsetX != 0 ||
        offsetY != 0)
        return std::nullopt;
    BitmapMapping mapping;
    if (!MapBitmap(BRect(0, 0, bitmap.columns - 1, bitmap.rows - 1), source, destination, &mapping))
        return std::nullopt;
    // Only a pure shift by whole pixels: pixel = device + shift.
    const cairo_matrix_t& m = mapping.deviceToPixels;
    if (m.xx != 1 || m.yy != 1 || m.xy != 0 || m.yx != 0 || !Whole(m.x0) || !Whole(m.y0))
        return std::nullopt;
    for (double edge : mapping.pixels) {
        if (!Whole(edge))
            return std::nullopt;
    }
    DeviceRows rows;
    rows.shiftX = int32(m.x0);
    rows.shiftY = int32(m.y0);
    double x0 = mapping.pixels[0] - m.x0, y0 = mapping.pixels[1] - m.y0;
    double x1 = mapping.pixels[2] - m.x0, y1 = mapping.pixels[3] - m.y0;
    x0 = std::max(x0, 0.0);
    y0 = std::max(y0, 0.0);
    x1 = std::min(x1, double(cairo_image_surface_get_width(target)));
    y1 = std::min(y1, double(cairo_image_surface_get_height(target)));
    // A clip of one rectangle of whole pixels, or none at all; anything else is cairo's.
    cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(fCr);
    bool simple = clip->status == CAIRO_STATUS_SUCCESS && clip->num_rectangles <= 1;
    if (simple && clip->num_rectangles == 1) {
        const cairo_rectangle_t& r = clip->rectangles[0];
        simple = Whole(r.x) && Whole(r.y) && Whole(r.width) && Whole(r.height);
        x0 = std::max(x0, r.x);
        y0 = std::max(y0, r.y);
        x1 = std::min(x1, r.x + r.width);
        y1 = std::min(y1, r.y + r.height);
    } else if (simple) {
        x1 = x0; // everything is clipped away
    }
    cairo_rectangle_list_destroy(clip);
    if (!simple)
        return std::nullopt;
    if (x0 >= x1 || y0 >= y1)
        x0 = y0 = x1 = y1 = 0;
    rows.visible = {int32(x0), int32(y0), int32(x1), int32(y1)};
    rows.target = target;
    return rows;
}

bool Painter::CopyRows(BRect source, BRect destination, BitmapDecoder& decoder, bool* sound)
{
    const EncodedBitmap& bitmap = decoder.Bitmap();
    std::optional<DeviceRows> rows = DeviceRowsFor(bitmap, source, destination);
    if (!rows)
        return false;
    cairo_surface_t* target = rows->target;
    cairo_surface_flush(target);
    if (bitmap.space == B_GRAY1) {
        *sound = CopyBilevelRows(*rows, decoder);
        cairo_surface_mark_dirty(target);
        return true;
    }
    unsigned char* data = cairo_image_surface_get_data(target);
    const size_t stride = size_t(cairo_image_surface_get_stride(target));
    const auto [left, top, right, bottom] = rows->visible;
    const bool wholeRows = bitmap.space == B_RGB32 && left + rows->shiftX == 0 &&
                           right + rows->shiftX == bitmap.columns;
    std::vector<uint8> scratch(wholeRows ? 0 : bitmap.RowBytes());
    bool ok = true;
    for (int32 y = 0; y < bitmap.rows && ok; y++) {
        const int32 deviceY = y - rows->shiftY;
        const bool shown = deviceY >= top && deviceY < bottom && left < right;
        auto* out = reinterpret_cast<uint32*>(data + size_t(shown ? deviceY : 0) * stride);
        if (shown && wholeRows) {
            ok = decoder.NextRow(reinterpret_cast<uint8*>(out + left));
            continue;
        }
        ok = decoder.NextRow(scratch.data());
        if (!ok || !shown)
            continue;
        const uint8* in =
            scratch.data() + size_t(left + rows->shiftX) * (bitmap.space == B_GRAY8 ? 1 : 4);
        if (bitmap.space == B_GRAY8) {
            opaque_pixels_from_gray(in, out + left, size_t(right - left));
        } else {
            std::memcpy(out + left, in, size_t(right - left) * 4);
        }
    }
    *sound = ok && decoder.Finish();
    cairo_surface_mark_dirty(target);
    return true;
}

// Bits are a thirty-second of the pixels' bytes: all of them are decompressed first, and
// checked, before the pixels they make are written on the idle cores.
bool Painter::CopyBilevelRows(const DeviceRows& rows, BitmapDecoder& decoder)
{
    const EncodedBitmap& bitmap = decoder.Bitmap();
    const size_t rowBytes = bitmap.RowBytes();
    std::vector<uint8> bits(rowBytes * size_t(bitmap.rows));
    for (int32 y = 0; y < bitmap.rows; y++) {
        if (!decoder.NextRow(bits.data() + size_t(y) * rowBytes))
            return false;
    }
    if (!decoder.Finish())
        return false;
    // Named copies rather than a structured binding: a lambda may not capture one in clang's
    // C++20.
    const int32 left = rows.visible[0], top = rows.visible[1];
    const int32 right = rows.visible[2], bottom = rows.visible[3];
    if (left >= right || top >= bottom)
        return true;
    unsigned char* data = cairo_image_surface_get_data(rows.target);
    const size_t stride = size_t(cairo_image_surface_get_stride(rows.target));
    const int32 shown = bottom - top;
    for_each_band(shown, band_count(shown), [&](int32 from, int32 to) {
        for (int32 deviceY = top + from; deviceY < top + to; deviceY++) {
            auto* out = reinterpret_cast<uint32*>(data + size_t(deviceY) * stride);
            opaque_pixels_from_bits(bits.data() + size_t(deviceY + rows.shiftY) * rowBytes,
                                    size_t(left + rows.shiftX), out + left, size_t(right - left));
        }
    });
    return true;
}
