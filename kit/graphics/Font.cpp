/*
 * Resolves a family and style name to a cairo font face through fontconfig, and measures text with
 * it. A font object holds just names and a size; the face is fetched from a process-wide, locked
 * cache when it is needed, so building or copying a font costs no lookup. SetFamilyAndStyle asks
 * that cache before storing anything, while the constructors store their names unchecked. Height
 * and width go through a temporary scaled font that is released after its extents are read.
 */
#include <Font.h>

#include "TextSupport.h"

#include <cairo-ft.h>
#include <cstring>
#include <fontconfig/fontconfig.h>
#include <strings.h>

#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace
{

constexpr float kDefaultSize = 12;

// Faces are looked up once per family and style and kept for the life of the process, so
// that every font of that face shares one FreeType face and cairo's glyph caches.
class FaceCache
{
public:
    ~FaceCache()
    {
        for (auto& [key, face] : fFaces)
            cairo_font_face_destroy(face);
    }

    // Null when fontconfig has no face of exactly that family (and style, when given).
    cairo_font_face_t* Find(const std::string& family, const std::string& style)
    {
        // Held through Load as well, so two threads asking for the same new face cannot both load
        // it and leave one without an owner.
        std::lock_guard lock(fLock);
        auto key = std::make_pair(family, style);
        auto found = fFaces.find(key);
        if (found != fFaces.end())
            return found->second;
        cairo_font_face_t* face = Load(family, style);
        // A failed lookup is not remembered: asking again for a missing face repeats the whole
        // fontconfig search.
        if (face != nullptr)
            fFaces.emplace(key, face);
        return face;
    }

private:
    // A pattern can carry several values for one object, such as a family name in several
    // languages, so each is tried; case is ignored.
    static bool Holds(FcPattern* pattern, const char* object, const std::string& value)
    {
        FcChar8* candidate = nullptr;
        for (int i = 0; FcPatternGetString(pattern, object, i, &candidate) == FcResultMatch; i++) {
            if (strcasecmp(reinterpret_cast<const char*>(candidate), value.c_str()) == 0)
                return true;
        }
        return false;
    }

    static cairo_font_face_t* Load(const std::string& family, const std::string& style)
    {
        FcPattern* request = FcPatternCreate();
        FcPatternAddString(request, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        if (!style.empty())
            FcPatternAddString(request, FC_STYLE, reinterpret_cast<const FcChar8*>(style.c_str()));
        // FcFontMatch expects both substitutions to have been applied to the request beforehand.
        FcConfigSubstitute(nullptr, request, FcMatchPattern);
        FcDefaultSubstitute(request);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(nullptr, request, &result);
        FcPatternDestroy(request);
        if (match == nullptr)
            return nullptr;

        cairo_font_face_t* face = nullptr;
        FcChar8* file = nullptr;
        int index = 0;
        // fontconfig always answers with its nearest face; only an exact one will do.
        if (Holds(match, FC_FAMILY, family) && (style.empty() || Holds(match, FC_STYLE, style)) &&
            FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
            // A font collection holds several faces in one file, told apart by this index; it
            // stays 0 when the pattern has none.
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            // Only the file goes to cairo: rendering options from the user's fontconfig
            // setup would make text differ from one machine to the next.
            FcPattern* bare = FcPatternCreate();
            FcPatternAddString(bare, FC_FILE, file);
            FcPatternAddInteger(bare, FC_INDEX, index);
            face = cairo_ft_font_face_create_for_pattern(bare);
            FcPatternDestroy(bare);
            if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS) {
                // On failure cairo returns an error object rather than null, which is turned into
                // null here so that Find does not cache it.
                cairo_font_face_destroy(face);
                face = nullptr;
            }
        }
        // Not earlier: file points into match's own storage.
        FcPatternDestroy(match);
        return face;
    }

    std::mutex fLock;
    std::map<std::pair<std::string, std::string>, cairo_font_face_t*> fFaces;
};

// Built on first use, so callers running during static initialisation find it ready.
FaceCache& Faces()
{
    static FaceCache cache;
    return cache;
}

} // namespace

struct BFont::Data {
    std::string family;
    std::string style;
    float size = kDefaultSize;
};

BFont::BFont() : BFont("DejaVu Sans", "Book") {}

BFont::BFont(const char* family, const char* style) : fData(std::make_unique<Data>())
{
    fData->family = family;
    fData->style = style;
}

// Copies the Data itself, so changing one font leaves the other alone.
BFont::BFont(const BFont& other) : fData(std::make_unique<Data>(*other.fData)) {}

BFont& BFont::operator=(const BFont& other)
{
    *fData = *other.fData;
    return *this;
}

// Defined here because unique_ptr needs the complete Data type to delete it.
BFont::~BFont() = default;

status_t BFont::SetFamilyAndStyle(const char* family, const char* style)
{
    // A null family keeps the present one, but a null style becomes empty, which accepts any style
    // of the family. Both are copied first, so the arguments may point into this font's own
    // strings.
    std::string newFamily = family != nullptr ? family : fData->family;
    std::string newStyle = style != nullptr ? style : "";
    if (Faces().Find(newFamily, newStyle) == nullptr)
        return B_ERROR;
    fData->family = newFamily;
    fData->style = newStyle;
    return B_OK;
}

// The pointers handed out belong to this font and hold until its names change or it is destroyed.
void BFont::GetFamilyAndStyle(const char** family, const char** style) const
{
    if (family != nullptr)
        *family = fData->family.c_str();
    if (style != nullptr)
        *style = fData->style.c_str();
}

void BFont::SetSize(float size)
{
    // NaN fails both comparisons and is ignored too.
    if (size > 0 && size <= kMaxSize)
        fData->size = size;
}

float BFont::Size() const
{
    return fData->size;
}

cairo_font_face_t* BFont::CairoFace() const
{
    return Faces().Find(fData->family, fData->style);
}

cairo_scaled_font_t* BFont::CreateScaledFont() const
{
    cairo_font_face_t* face = CairoFace();
    if (face == nullptr)
        return nullptr;
    cairo_matrix_t fontMatrix;
    cairo_matrix_t identity;
    cairo_matrix_init_scale(&fontMatrix, fData->size, fData->size);
    // With an identity device matrix the extents come out in view units, free of any view scaling.
    cairo_matrix_init_identity(&identity);
    cairo_font_options_t* options = create_font_options(CAIRO_ANTIALIAS_NONE);
    cairo_scaled_font_t* font = cairo_scaled_font_create(face, &fontMatrix, &identity, options);
    cairo_font_options_destroy(options);
    if (cairo_scaled_font_status(font) != CAIRO_STATUS_SUCCESS) {
        cairo_scaled_font_destroy(font);
        return nullptr;
    }
    return font;
}

void BFont::GetHeight(font_height* height) const
{
    if (height == nullptr)
        return;
    *height = font_height{0, 0, 0};
    cairo_scaled_font_t* font = CreateScaledFont();
    if (font == nullptr)
        return;
    cairo_font_extents_t extents;
    cairo_scaled_font_extents(font, &extents);
    cairo_scaled_font_destroy(font);
    height->ascent = float(extents.ascent);
    height->descent = float(extents.descent);
    // cairo's height is the distance between baselines: with height 17, ascent 12 and descent 3
    // the leading is 2. A font whose height is less than ascent plus descent gets 0.
    double leading = extents.height - extents.ascent - extents.descent;
    height->leading = leading > 0 ? float(leading) : 0;
}

float BFont::StringWidth(const char* string) const
{
    return string != nullptr ? StringWidth(string, int32(strlen(string))) : 0;
}

// The length counts bytes, not characters.
float BFont::StringWidth(const char* string, int32 length) const
{
    if (string == nullptr || length <= 0)
        return 0;
    cairo_scaled_font_t* font = CreateScaledFont();
    if (font == nullptr)
        return 0;
    std::string text = valid_utf8(string, length);
    cairo_text_extents_t extents;
    cairo_scaled_font_text_extents(font, text.c_str(), &extents);
    cairo_scaled_font_destroy(font);
    // The advance, unlike the ink width, includes trailing spaces.
    return float(extents.x_advance);
}

bool BFont::operator==(const BFont& other) const
{
    // Names are compared with case, unlike the lookup: "dejavu sans" and "DejaVu Sans" are unequal
    // here.
    return fData->family == other.fData->family && fData->style == other.fData->style &&
           fData->size == other.fData->size;
}

// A class rather than plain globals, because its friendship with BFont opens the private
// constructor.
class SystemFonts
{
public:
    static inline const BFont plain{"DejaVu Sans", "Book"};
    static inline const BFont bold{"DejaVu Sans", "Bold"};
    static inline const BFont fixed{"DejaVu Sans Mono", "Book"};
};

const BFont* be_plain_font = &SystemFonts::plain;
const BFont* be_bold_font = &SystemFonts::bold;
const BFont* be_fixed_font = &SystemFonts::fixed;
