#pragma once

#include <cairo.h>

#include <string>

// Draws 1-bit text onto cr as one mask per string, built from glyph images that are rendered
// once for the process. cairo's own glyph path composites under one lock for the whole
// process, so bands drawn at the same time would wait on each other; this path does not,
// and only the part of the string inside cr's clip is built. cr's matrix must be the
// identity, its source and operator set, and font the scaled font it draws with.
void show_text_masked(cairo_t* cr, cairo_scaled_font_t* font, double size, const std::string& utf8,
                      double x, double y);

// Whether text of this face and size drawn on the baseline y may reach into cr's clip: the
// face's bounds hold every glyph it has. cr's matrix must be the identity.
bool text_may_reach_clip(cairo_t* cr, cairo_font_face_t* face, double size, double y);
