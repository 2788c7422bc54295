/*
 * Builds a window image in layers: border first, then title tab, then content, each placed from
 * the same border and tab sizes. Frame works out the geometry and hands one cairo context to
 * DrawBorder and DrawTab. The border starts below the tab strip, and strip pixels to the right of
 * a short tab stay transparent, as a new ARGB32 image is clear.
 */
#include <Decorator.h>

#include <algorithm>
#include <cmath>

#include <cairo.h>

#include <Theme.h>

namespace
{

void SetColor(cairo_t* cr, rgb_color color)
{
    cairo_set_source_rgb(cr, color.red / 255.0, color.green / 255.0, color.blue / 255.0);
}

// A one-pixel bevel around the pixel rectangle (x, y, width, height).
void Bevel(cairo_t* cr, double x, double y, double width, double height, rgb_color light,
           rgb_color shadow)
{
    cairo_set_line_width(cr, 1);
    SetColor(cr, light);
    // Half-pixel coordinates centre the stroke on a pixel: with x = 0 the left line covers exactly
    // 0 to 1 and stays sharp. The light lines stop a pixel short, leaving the top right and bottom
    // left corners to the shadow.
    cairo_move_to(cr, x + 0.5, y + height - 1);
    cairo_line_to(cr, x + 0.5, y + 0.5);
    cairo_line_to(cr, x + width - 1, y + 0.5);
    cairo_stroke(cr);
    SetColor(cr, shadow);
    cairo_move_to(cr, x + width - 0.5, y);
    cairo_line_to(cr, x + width - 0.5, y + height - 0.5);
    cairo_line_to(cr, x, y + height - 0.5);
    cairo_stroke(cr);
}

void SelectTitleFont(cairo_t* cr)
{
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 12);
    // Fixed options keep screenshots the same from one machine to the next.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    // With hinting and metric rounding off, advances can be fractional, which is why DrawTab
    // rounds the title's width up.
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

} // namespace

bool Decorator::HasTab(window_look look)
{
    return look == B_TITLED_WINDOW_LOOK || look == B_DOCUMENT_WINDOW_LOOK ||
           look == B_FLOATING_WINDOW_LOOK;
}

int Decorator::BorderWidth(window_look look)
{
    return look == B_NO_BORDER_WINDOW_LOOK ? 0 : kBorder;
}

cairo_surface_t* Decorator::Frame(cairo_surface_t* content, const char* title, window_look look)
{
    int contentWidth = content != nullptr ? cairo_image_surface_get_width(content) : 0;
    int contentHeight = content != nullptr ? cairo_image_surface_get_height(content) : 0;
    int border = BorderWidth(look);
    int tab = HasTab(look) ? kTabHeight : 0;
    // For a titled window with 101 by 51 pixels of content, the image is 101 + 10 = 111 wide and
    // 51 + 10 + 21 = 82 high, with the content at (5, 26).
    int width = contentWidth + 2 * border;
    int height = contentHeight + 2 * border + tab;
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(image);
    if (border > 0)
        DrawBorder(cr, width, height, tab);
    if (tab > 0)
        DrawTab(cr, title, width);
    if (content != nullptr) {
        cairo_set_source_surface(cr, content, border, border + tab);
        cairo_rectangle(cr, border, border + tab, contentWidth, contentHeight);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    return image;
}

void Decorator::DrawBorder(cairo_t* cr, int width, int height, int top)
{
    SetColor(cr, Theme::kFrame);
    cairo_rectangle(cr, 0, top, width, height - top);
    cairo_fill(cr);
    Bevel(cr, 0, top, width, height - top, Theme::kLight, Theme::kDarkShadow);
    // The innermost ring of the border, directly around the content; its colours are swapped so
    // that the content looks sunken.
    Bevel(cr, kBorder - 1, top + kBorder - 1, width - 2 * (kBorder - 1),
          height - top - 2 * (kBorder - 1), Theme::kShadow, Theme::kLight);
}

void Decorator::DrawTab(cairo_t* cr, const char* title, int maxWidth)
{
    SelectTitleFont(cr);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, title, &extents);
    // The text starts at 10 + 13 + 8 = 31. An advance of 60.2 gives a tab of 31 + 61 + 12 = 104
    // pixels, or the window's width if that is less.
    int textLeft = 2 * kBorder + kCloseBoxSize + 8;
    int width = std::min(maxWidth, textLeft + static_cast<int>(std::ceil(extents.x_advance)) + 12);

    SetColor(cr, Theme::kTab);
    cairo_rectangle(cr, 0, 0, width, kTabHeight);
    cairo_fill(cr);
    Bevel(cr, 0, 0, width, kTabHeight, Theme::kTabLight, Theme::kTabShadow);

    int boxTop = (kTabHeight - kCloseBoxSize) / 2;
    Bevel(cr, 2 * kBorder, boxTop, kCloseBoxSize, kCloseBoxSize, Theme::kTabShadow,
          Theme::kTabLight);
    Bevel(cr, 2 * kBorder + 1, boxTop + 1, kCloseBoxSize - 2, kCloseBoxSize - 2, Theme::kTabLight,
          Theme::kTabShadow);

    cairo_font_extents_t font;
    cairo_font_extents(cr, &font);
    // Centres the span from ascent to descent in the tab, on a whole pixel: ascent 11 and descent
    // 3 give 29 / 2 = 14.5, rounded to 15.
    double baseline = std::round((kTabHeight + font.ascent - font.descent) / 2);
    // A title too long for the tab is cut off here, before it can paint over the bevel's right
    // edge.
    cairo_rectangle(cr, 0, 0, width - 2, kTabHeight);
    cairo_clip(cr);
    SetColor(cr, Theme::kText);
    cairo_move_to(cr, textLeft, baseline);
    cairo_show_text(cr, title);
    cairo_reset_clip(cr);
}
