#pragma once

#include <cairo.h>

#include <string>

#include <SupportDefs.h>

// Font options for every text the kit lays out or draws: unhinted outlines and metrics, so
// that glyphs and advances scale exactly with the view and text is the same on every
// machine. The caller destroys the options.
cairo_font_options_t* create_font_options(cairo_antialias_t antialias);

// The string up to its first NUL or `length` bytes, with every byte that does not start a
// well-formed UTF-8 sequence replaced by U+FFFD (cairo refuses a whole string for one).
std::string valid_utf8(const char* string, int32 length);
