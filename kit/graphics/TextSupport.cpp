/*
 * Gives the kit's text code one set of cairo font options and strings that cairo accepts.
 */
#include "TextSupport.h"

cairo_font_options_t* create_font_options(cairo_antialias_t antialias)
{
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, antialias);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    return options;
}

std::string valid_utf8(const char* string, int32 length)
{
    static constexpr char kReplacement[] = "\xEF\xBF\xBD";
    std::string text;
    const auto* bytes = reinterpret_cast<const unsigned char*>(string);
    int32 i = 0;
    while (i < length && bytes[i] != 0) {
        unsigned char lead = bytes[i];
        // The lead byte tells how many bytes follow. 0x80 to 0xBF only continue a sequence, 0xC0
        // and 0xC1 could only start overlong forms, and nothing valid starts above 0xF4.
        int32 extra = lead < 0x80                    ? 0
                      : lead >= 0xC2 && lead <= 0xDF ? 1
                      : lead >= 0xE0 && lead <= 0xEF ? 2
                      : lead >= 0xF0 && lead <= 0xF4 ? 3
                                                     : -1;
        // A sequence cut off by the length is invalid. One cut off by a NUL fails the next check,
        // since NUL is no continuation byte, and the loop stops there before reading past it.
        bool valid = extra >= 0 && i + extra < length;
        for (int32 k = 1; valid && k <= extra; k++)
            valid = (bytes[i + k] & 0xC0) == 0x80;
        if (valid && extra >= 2) {
            // Overlong forms, surrogates and code points past U+10FFFF.
            unsigned char next = bytes[i + 1];
            valid = !(lead == 0xE0 && next < 0xA0) && !(lead == 0xED && next > 0x9F) &&
                    !(lead == 0xF0 && next < 0x90) && !(lead == 0xF4 && next > 0x8F);
        }
        if (!valid) {
            text += kReplacement;
            // Moves on by one byte only, so the bytes after a bad lead are examined again: E2 82
            // at the end of the string gives two replacements.
            i++;
            continue;
        }
        text.append(string + i, size_t(extra) + 1);
        i += extra + 1;
    }
    return text;
}
