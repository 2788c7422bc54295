/*
 * Draws a small printer with cairo and returns it as PNG bytes held in memory. The drawing uses
 * fixed coordinates that a scale fits to the size asked for, and its parts are painted from back
 * to front.
 */
#include "PrinterIcon.h"

#include <numbers>

#include <cairo.h>

namespace
{

constexpr double kPi = std::numbers::pi;

// Cairo hands over the PNG in pieces, so each one is added at the end of the vector behind
// closure.
cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length)
{
    auto* bytes = static_cast<std::vector<unsigned char>*>(closure);
    bytes->insert(bytes->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

void RoundedRectangle(cairo_t* cr, double x, double y, double width, double height, double r)
{
    // Starts afresh, so that no line runs in from an earlier point. Cairo joins the four corner
    // arcs with straight edges; y grows downwards, which makes -kPi / 2 the top.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + width - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + width - r, y + height - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + height - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

// Draws on a 100 by 100 canvas.
void DrawPrinter(cairo_t* cr)
{
    // The sheet standing in the feeder, with lines of text.
    cairo_rectangle(cr, 28, 6, 44, 40);
    cairo_set_source_rgb(cr, 1, 1, 1);
    // Keeps the path, so that the stroke can outline the same rectangle.
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.35, 0.35, 0.35);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    for (int line = 0; line < 4; line++) {
        // The bars start at 13, 20, 27 and 34, the last one shorter.
        cairo_rectangle(cr, 34, 13 + 7 * line, line == 3 ? 20 : 32, 3);
        cairo_fill(cr);
    }
    // The body, its paper slot and the power light.
    RoundedRectangle(cr, 8, 40, 84, 40, 8);
    cairo_set_source_rgb(cr, 0.2, 0.22, 0.26);
    cairo_fill(cr);
    cairo_rectangle(cr, 22, 68, 56, 5);
    cairo_set_source_rgb(cr, 0.08, 0.08, 0.1);
    cairo_fill(cr);
    cairo_arc(cr, 80, 51, 4, 0, 2 * kPi);
    cairo_set_source_rgb(cr, 0.3, 0.85, 0.4);
    cairo_fill(cr);
    // The printed sheet coming out at the front.
    cairo_rectangle(cr, 26, 73, 48, 21);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.35, 0.35, 0.35);
    cairo_stroke(cr);
}

} // namespace

std::vector<unsigned char> printer_icon_png(int size)
{
    std::vector<unsigned char> bytes;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, size / 100.0, size / 100.0);
    DrawPrinter(cr);
    cairo_destroy(cr);
    // A failed surface or write shows up in this status; clearing the vector keeps a partial PNG
    // from being returned.
    if (cairo_surface_write_to_png_stream(surface, AppendBytes, &bytes) != CAIRO_STATUS_SUCCESS)
        bytes.clear();
    cairo_surface_destroy(surface);
    return bytes;
}
