#include "GlyphMasks.h"

#include <cairo-ft.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <tuple>
#include <vector>

#include <SupportDefs.h>

namespace
{

// Glyph images kept for the process, beyond which further glyphs are rendered for each use.
constexpr size_t kCacheBytes = 32 << 20;
// Glyphs farther than this from the origin are not drawn, so pixel arithmetic stays in int.
constexpr double kFarthest = 1 << 28;
// Ink extents are of the outline; the rasterised image may reach a pixel past them.
constexpr int kMargin = 2;

// An A8 image of one glyph, its left top `x`, `y` pixels from the glyph's origin.
struct GlyphMask {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::vector<uint8> pixels; // width bytes a row
};

std::unique_ptr<GlyphMask> Render(cairo_scaled_font_t* font, unsigned long index)
{
    auto mask = std::make_unique<GlyphMask>();
    cairo_glyph_t glyph{index, 0, 0};
    cairo_text_extents_t ink;
    cairo_scaled_font_glyph_extents(font, &glyph, 1, &ink);
    if (ink.width <= 0 || ink.height <= 0)
        return mask;
    mask->x = int(std::floor(ink.x_bearing)) - kMargin;
    mask->y = int(std::floor(ink.y_bearing)) - kMargin;
    mask->width = int(std::ceil(ink.x_bearing + ink.width)) + kMargin - mask->x;
    mask->height = int(std::ceil(ink.y_bearing + ink.height)) + kMargin - mask->y;
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_A8, mask->width, mask->height);
    cairo_t* cr = cairo_create(image);
    cairo_set_scaled_font(cr, font);
    glyph.x = -mask->x;
    glyph.y = -mask->y;
    cairo_show_glyphs(cr, &glyph, 1);
    cairo_destroy(cr);
    cairo_surface_flush(image);
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
        const uint8* rows = cairo_image_surface_get_data(image);
        int stride = cairo_image_surface_get_stride(image);
        mask->pixels.resize(size_t(mask->width) * size_t(mask->height));
        for (int row = 0; row < mask->height; row++)
            std::memcpy(mask->pixels.data() + size_t(row) * size_t(mask->width),
                        rows + size_t(row) * size_t(stride), size_t(mask->width));
    } else {
        mask->width = mask->height = 0;
    }
    cairo_surface_destroy(image);
    return mask;
}

// Faces live as long as the process, so a face and a size name a scaled font for good.
using GlyphKey = std::tuple<cairo_font_face_t*, double, unsigned long>;

// Glyphs once cached are never dropped, so a caller may hold one without a lock.
class GlyphCache
{
public:
    const GlyphMask* Find(const GlyphKey& key)
    {
        std::shared_lock lock(fLock);
        auto found = fMasks.find(key);
        return found != fMasks.end() ? found->second.get() : nullptr;
    }

    // The cached glyph, or null with *spare holding it when the cache is full.
    const GlyphMask* Add(const GlyphKey& key, std::unique_ptr<GlyphMask> mask,
                         std::unique_ptr<GlyphMask>* spare)
    {
        std::unique_lock lock(fLock);
        auto found = fMasks.find(key);
        if (found != fMasks.end())
            return found->second.get();
        if (fBytes + mask->pixels.size() > kCacheBytes) {
            *spare = std::move(mask);
            return nullptr;
        }
        fBytes += mask->pixels.size();
        return fMasks.emplace(key, std::move(mask)).first->second.get();
    }

private:
    std::shared_mutex fLock;
    std::map<GlyphKey, std::unique_ptr<GlyphMask>> fMasks;
    size_t fBytes = 0;
};

GlyphCache& Cache()
{
    static GlyphCache cache;
    return cache;
}

// Each thread remembers the glyphs it has found, so bands drawn together do not contend for
// the shared cache's lock on every glyph.
const GlyphMask* Find(cairo_scaled_font_t* font, const GlyphKey& key,
                      std::vector<std::unique_ptr<GlyphMask>>* spares)
{
    thread_local std::map<GlyphKey, const GlyphMask*> known;
    auto found = known.find(key);
    if (found != known.end())
        return found->second;
    const GlyphMask* mask = Cache().Find(key);
    if (mask == nullptr) {
        std::unique_ptr<GlyphMask> spare;
        mask = Cache().Add(key, Render(font, std::get<2>(key)), &spare);
        if (mask == nullptr) {
            spares->push_back(std::move(spare));
            return spares->back().get();
        }
    }
    known.emplace(key, mask);
    return mask;
}

struct PlacedGlyph {
    const GlyphMask* mask;
    int x; // the image's left top in device pixels
    int y;
};

// Ties go up, as cairo places its 1-bit glyphs.
int Round(double value)
{
    return int(std::floor(value + 0.5));
}

// Every pixel set by a glyph is set in the mask: overlapping glyphs ink a pixel once.
void Stamp(const PlacedGlyph& glyph, uint8* mask, int stride, int left, int top, int width,
           int height)
{
    int x0 = std::max(glyph.x, left), x1 = std::min(glyph.x + glyph.mask->width, left + width);
    int y0 = std::max(glyph.y, top), y1 = std::min(glyph.y + glyph.mask->height, top + height);
    for (int y = y0; y < y1; y++) {
        const uint8* in =
            glyph.mask->pixels.data() + size_t(y - glyph.y) * glyph.mask->width + (x0 - glyph.x);
        uint8* out = mask + size_t(y - top) * size_t(stride) + (x0 - left);
        for (int x = 0; x < x1 - x0; x++)
            out[x] = std::max(out[x], in[x]);
    }
}

// How far the face's glyphs reach above and below the baseline, in ems.
struct Reach {
    double above = 0;
    double below = 0;
    bool known = false;
};

Reach ReachOf(cairo_font_face_t* face)
{
    Reach reach;
    if (cairo_font_face_get_type(face) != CAIRO_FONT_TYPE_FT)
        return reach;
    cairo_matrix_t unit, identity;
    cairo_matrix_init_scale(&unit, 1, 1);
    cairo_matrix_init_identity(&identity);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_scaled_font_t* font = cairo_scaled_font_create(face, &unit, &identity, options);
    cairo_font_options_destroy(options);
    if (FT_Face ft = cairo_ft_scaled_font_lock_face(font); ft != nullptr) {
        if (ft->units_per_EM > 0) {
            reach.above = double(ft->bbox.yMax) / ft->units_per_EM;
            reach.below = -double(ft->bbox.yMin) / ft->units_per_EM;
            reach.known = true;
        }
        cairo_ft_scaled_font_unlock_face(font);
    }
    cairo_scaled_font_destroy(font);
    return reach;
}

Reach FaceReach(cairo_font_face_t* face)
{
    thread_local std::map<cairo_font_face_t*, Reach> known;
    auto found = known.find(face);
    if (found != known.end())
        return found->second;
    return known.emplace(face, ReachOf(face)).first->second;
}

} // namespace

bool text_may_reach_clip(cairo_t* cr, cairo_font_face_t* face, double size, double y)
{
    const Reach reach = FaceReach(face);
    if (!reach.known)
        return true;
    // Half an em more than the bounds, for fonts whose bounds are a little off, and the
    // pixels rounding adds.
    double top = y - (reach.above + 0.5) * size - kMargin;
    double bottom = y + (reach.below + 0.5) * size + kMargin;
    double clipLeft, clipTop, clipRight, clipBottom;
    cairo_clip_extents(cr, &clipLeft, &clipTop, &clipRight, &clipBottom);
    return bottom > clipTop && top < clipBottom;
}

void show_text_masked(cairo_t* cr, cairo_scaled_font_t* font, double size, const std::string& utf8,
                      double x, double y)
{
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    if (cairo_scaled_font_text_to_glyphs(font, x, y, utf8.data(), int(utf8.size()), &glyphs, &count,
                                         nullptr, nullptr, nullptr) != CAIRO_STATUS_SUCCESS)
        return;
    double clipLeft, clipTop, clipRight, clipBottom;
    cairo_clip_extents(cr, &clipLeft, &clipTop, &clipRight, &clipBottom);
    int left = int(std::floor(clipLeft)), top = int(std::floor(clipTop));
    int right = int(std::ceil(clipRight)), bottom = int(std::ceil(clipBottom));

    cairo_font_face_t* face = cairo_scaled_font_get_font_face(font);
    std::vector<PlacedGlyph> placed;
    std::vector<std::unique_ptr<GlyphMask>> spares;
    int inkLeft = right, inkTop = bottom, inkRight = left, inkBottom = top;
    for (int i = 0; i < count; i++) {
        if (!(std::fabs(glyphs[i].x) < kFarthest && std::fabs(glyphs[i].y) < kFarthest))
            continue;
        const GlyphMask* mask = Find(font, GlyphKey{face, size, glyphs[i].index}, &spares);
        PlacedGlyph glyph{mask, Round(glyphs[i].x) + mask->x, Round(glyphs[i].y) + mask->y};
        if (mask->width == 0 || glyph.x >= right || glyph.y >= bottom ||
            glyph.x + mask->width <= left || glyph.y + mask->height <= top)
            continue;
        placed.push_back(glyph);
        inkLeft = std::min(inkLeft, glyph.x);
        inkTop = std::min(inkTop, glyph.y);
        inkRight = std::max(inkRight, glyph.x + mask->width);
        inkBottom = std::max(inkBottom, glyph.y + mask->height);
    }
    cairo_glyph_free(glyphs);
    inkLeft = std::max(inkLeft, left);
    inkTop = std::max(inkTop, top);
    inkRight = std::min(inkRight, right);
    inkBottom = std::min(inkBottom, bottom);
    if (placed.empty() || inkLeft >= inkRight || inkTop >= inkBottom)
        return;

    int width = inkRight - inkLeft, height = inkBottom - inkTop;
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
    if (cairo_surface_status(mask) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_flush(mask);
        uint8* pixels = cairo_image_surface_get_data(mask);
        int stride = cairo_image_surface_get_stride(mask);
        for (const PlacedGlyph& glyph : placed)
            Stamp(glyph, pixels, stride, inkLeft, inkTop, width, height);
        cairo_surface_mark_dirty(mask);
        cairo_mask_surface(cr, mask, inkLeft, inkTop);
    }
    cairo_surface_destroy(mask);
}
