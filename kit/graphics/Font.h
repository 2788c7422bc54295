#pragma once

#include <memory>

#include <SupportDefs.h>

typedef struct _cairo_font_face cairo_font_face_t;
typedef struct _cairo_scaled_font cairo_scaled_font_t;

struct font_height {
    float ascent;
    float descent;
    float leading;
};

// A font face and size, through fontconfig and FreeType. The three system fonts are
// DejaVu Sans, DejaVu Sans Bold and DejaVu Sans Mono at 12 points (pixels at scale 1).
class BFont
{
public:
    // Sizes outside (0, kMaxSize] are ignored.
    static constexpr float kMaxSize = 10000;

    BFont();
    BFont(const BFont& other);
    BFont& operator=(const BFont& other);
    ~BFont();

    // B_ERROR when no face of that family and style is installed; the font is unchanged.
    status_t SetFamilyAndStyle(const char* family, const char* style);
    void GetFamilyAndStyle(const char** family, const char** style) const;
    void SetSize(float size);
    float Size() const;
    void GetHeight(font_height* height) const;
    float StringWidth(const char* string) const;
    float StringWidth(const char* string, int32 length) const;
    bool operator==(const BFont& other) const;

private:
    friend class BView;
    friend class Painter;
    friend class SystemFonts;

    // No lookup: the system fonts are built before anyone draws.
    BFont(const char* family, const char* style);

    // Null when the face is not installed. The face is shared and must not be destroyed;
    // the scaled font (unhinted, at Size() in view units) belongs to the caller.
    cairo_font_face_t* CairoFace() const;
    cairo_scaled_font_t* CreateScaledFont() const;

    struct Data;
    std::unique_ptr<Data> fData;
};

extern const BFont* be_plain_font;
extern const BFont* be_bold_font;
extern const BFont* be_fixed_font;
