/*
 * Draws a one-page printer test sheet. The constructor settles the drawing area and renders the
 * picture in memory, so DrawPage only has to lay things out. It hands a running y from section to
 * section: each takes the top it may start at and returns where the next may follow. The colour
 * patches are placed up from the foot instead, and the picture gets the height left between.
 * Sections share the view's state, so those that change the high colour put black back, and
 * DrawLines, DrawShapes and DrawColourPatches leave the pen at 1.
 */
#include "TestPageDocument.h"

#include <algorithm>
#include <cmath>

#include <Bitmap.h>
#include <Font.h>
#include <View.h>

namespace
{

constexpr float kMargin = 54;
constexpr rgb_color kBlack = {0, 0, 0, 255};
constexpr int32 kPhotoWidth = 720;
constexpr int32 kPhotoHeight = 360;
constexpr float kPatchHeight = 24;
constexpr float kPatchGap = 5;
constexpr float kPatchLabelHeight = 11;

// Works on a copy because the system fonts are shared and const. The view keeps the font until the
// next call, so a section must set one before its first string.
void set_font(BView* view, const BFont* base, float size)
{
    BFont font(*base);
    font.SetSize(size);
    view->SetFont(&font);
}

// The page's frame: the margin in from the paper's edges, within the printable area.
BRect drawn_area(const PageGeometry& geometry)
{
    // Where the printer's unprintable edge is wider than the margin, the printable edge wins.
    // Paper too small for two margins gives an invalid rectangle, and the printable area then
    // serves alone.
    BRect area = geometry.printable & geometry.paper.InsetByCopy(kMargin, kMargin);
    return area.IsValid() ? area : geometry.printable;
}

float clamp_unit(float value)
{
    return std::clamp(value, 0.0f, 1.0f);
}

// A shaded ball on a floor under an evening sky: smooth gradients of every tone.
std::unique_ptr<BBitmap> make_photo()
{
    auto photo = std::make_unique<BBitmap>(BRect(0, 0, kPhotoWidth - 1, kPhotoHeight - 1), B_RGB32);
    if (photo->InitCheck() != B_OK)
        return nullptr;
    auto* bits = static_cast<uint8*>(photo->Bits());
    const float horizon = kPhotoHeight * 0.62f;
    const float ballX = kPhotoWidth * 0.58f;
    const float ballY = kPhotoHeight * 0.48f;
    const float radius = kPhotoHeight * 0.3f;
    for (int32 y = 0; y < kPhotoHeight; y++) {
        uint8* row = bits + size_t(y) * size_t(photo->BytesPerRow());
        for (int32 x = 0; x < kPhotoWidth; x++) {
            float r, g, b;
            if (y < horizon) {
                float t = y / horizon;
                r = 0.25f + 0.7f * t;
                g = 0.35f + 0.45f * t;
                b = 0.75f - 0.25f * t;
            } else {
                float t = (y - horizon) / (kPhotoHeight - horizon);
                r = 0.45f - 0.3f * t;
                g = 0.35f - 0.2f * t;
                b = 0.2f - 0.1f * t;
                // The ball's shadow on the floor.
                float dx = (x - ballX - radius * 0.4f) / (radius * 1.2f);
                float dy = (y - horizon - radius * 0.35f) / (radius * 0.25f);
                // dx and dy are scaled so that the ellipse's rim lies at distance 1. The shadow is
                // 1 at its centre, which leaves 40% of the floor's brightness, and fades to 0 at
                // the rim; beyond it the clamp stops negative values from brightening the floor.
                float shadow = clamp_unit(1 - std::sqrt(dx * dx + dy * dy));
                r *= 1 - 0.6f * shadow;
                g *= 1 - 0.6f * shadow;
                b *= 1 - 0.6f * shadow;
            }
            float dx = (x - ballX) / radius;
            float dy = (y - ballY) / radius;
            float d2 = dx * dx + dy * dy;
            if (d2 <= 1) {
                // Light from the upper left, with a highlight.
                float dz = std::sqrt(1 - d2);
                // The dot product of the surface normal (dx, dy, dz) with a nearly unit light
                // direction; y grows downwards, so a negative dy faces up. Sides turned from the
                // light clamp to 0.
                float light = clamp_unit(-0.5f * dx - 0.6f * dy + 0.62f * dz);
                // The high power keeps the gloss to a small spot: light of 0.9 adds about 0.08,
                // light of 0.5 practically nothing.
                float highlight = std::pow(light, 24.0f);
                r = clamp_unit(0.85f * light + 0.08f + highlight);
                g = clamp_unit(0.25f * light + 0.03f + highlight);
                b = clamp_unit(0.15f * light + 0.03f + highlight);
            }
            // B_RGB32 stores blue first in memory. Each channel is within 0 to 1 by now, so the
            // conversion cannot overflow a byte.
            row[x * 4 + 0] = uint8(b * 255);
            row[x * 4 + 1] = uint8(g * 255);
            row[x * 4 + 2] = uint8(r * 255);
            row[x * 4 + 3] = 255;
        }
    }
    return photo;
}

} // namespace

TestPageDocument::TestPageDocument(std::string printerName, std::string model,
                                   const PageGeometry& geometry, ColorMode mode)
    : fPrinterName(std::move(printerName)), fModel(std::move(model)), fGeometry(geometry),
      fColorMode(mode), fArea(drawn_area(geometry)), fPhoto(make_photo())
{
}

// Defined here, where BBitmap is a complete type, since fPhoto's deleter needs that and the header
// only declares the class.
TestPageDocument::~TestPageDocument() = default;

BRect TestPageDocument::PageRect(int32) const
{
    return fGeometry.paper;
}

status_t TestPageDocument::DrawPage(int32, BView* view)
{
    view->SetHighColor(kBlack);
    view->SetLowColor(255, 255, 255);
    float top = fArea.top;
    top = DrawHeading(view, top);
    top = DrawFonts(view, top + 14);
    top = DrawLines(view, top + 14);
    top = DrawShapes(view, top + 14);
    top = DrawGrayRamp(view, top + 14);
    float bottom = fArea.bottom - 10;
    if (fColorMode == ColorMode::kColor)
        bottom = DrawColourPatches(view);
    // The sections above have fixed heights, so the picture starts 476 units below the top of the
    // area. With an area from 54 to 738 that is y 530, leaving 198 units in monochrome and 149
    // above the patches.
    DrawPhoto(view, top + 14, bottom);
    view->SetPenSize(1);
    view->StrokeRect(fArea);
    return B_OK;
}

float TestPageDocument::DrawHeading(BView* view, float top)
{
    float left = fArea.left + 10;
    set_font(view, be_bold_font, 24);
    view->DrawString("Stipple test page", BPoint(left, top + 34));
    set_font(view, be_plain_font, 12);
    std::string printer = "Printer: " + fPrinterName;
    std::string model = "Model: " + (fModel.empty() ? std::string("(none chosen)") : fModel);
    view->DrawString(printer.c_str(), BPoint(left, top + 56));
    view->DrawString(model.c_str(), BPoint(left + 260, top + 56));
    view->SetPenSize(2);
    view->StrokeLine(BPoint(fArea.left, top + 66), BPoint(fArea.right, top + 66));
    return top + 66;
}

float TestPageDocument::DrawFonts(BView* view, float top)
{
    static const char sample[] = "The quick brown fox jumps over the lazy dog 0123456789";
    struct Line {
        const char* label;
        const BFont* font;
        float size;
        const char* text;
    };
    const Line lines[] = {
        {"Plain", be_plain_font, 12, sample},
        {"Bold", be_bold_font, 12, sample},
        {"Fixed", be_fixed_font, 12, sample},
        {"Plain 8", be_plain_font, 8, sample},
        {"Plain 18", be_plain_font, 18, "Sphinx of black quartz, judge my vow"},
    };
    float left = fArea.left + 10;
    float baseline = top;
    for (const Line& line : lines) {
        // Moving down by each line's own size keeps larger text clear of the one above: the
        // baselines fall 18, 36, 54, 68 and 92 units below top.
        baseline += line.size + 6;
        set_font(view, be_plain_font, 9);
        view->DrawString(line.label, BPoint(left, baseline));
        set_font(view, line.font, line.size);
        view->DrawString(line.text, BPoint(left + 60, baseline));
    }
    return baseline + 6;
}

float TestPageDocument::DrawLines(BView* view, float top)
{
    static const float widths[] = {0.2f, 0.5f, 1, 2, 4};
    float left = fArea.left + 10;
    float y = top + 8;
    set_font(view, be_plain_font, 9);
    for (float width : widths) {
        char label[32];
        snprintf(label, sizeof(label), "%.1f pt", width);
        view->DrawString(label, BPoint(left, y + 3));
        view->SetPenSize(width);
        view->StrokeLine(BPoint(left + 50, y), BPoint(left + 250, y));
        y += 12;
    }
    // A fan of thin lines shows how slanted edges come out at the printer's resolution.
    BPoint centre(left + 290, top + 62);
    view->SetPenSize(0.5f);
    // Thirteen lines, from level to upright in angle steps of 7.5 degrees. Their ends lie on an
    // ellipse, 180 by 58, so the fan stays within the section's height; the sine is subtracted
    // because y grows downwards.
    for (int32 i = 0; i <= 12; i++) {
        float angle = float(M_PI) * i / 24;
        view->StrokeLine(centre,
                         BPoint(centre.x + 180 * std::cos(angle), centre.y - 58 * std::sin(angle)));
    }
    view->SetPenSize(1);
    return std::max(y, top + 66);
}

float TestPageDocument::DrawShapes(BView* view, float top)
{
    float left = fArea.left + 10;
    float bottom = top + 70;
    view->SetPenSize(1.5f);
    view->StrokeRect(BRect(left, top, left + 70, bottom));
    view->FillRoundRect(BRect(left + 85, top, left + 155, bottom), 12, 12);
    view->StrokeEllipse(BRect(left + 170, top, left + 240, bottom));
    view->FillEllipse(BRect(left + 255, top + 10, left + 305, bottom - 10));
    view->FillTriangle(BPoint(left + 320, bottom), BPoint(left + 355, top),
                       BPoint(left + 390, bottom));
    BPoint star[10];
    // Points alternate between radius 35 and 14 every 36 degrees. The first is at -90 degrees,
    // straight up, and just touches top.
    for (int32 i = 0; i < 10; i++) {
        float radius = i % 2 == 0 ? 35 : 14;
        float angle = float(M_PI) * (i / 5.0f - 0.5f);
        star[i] =
            BPoint(left + 440 + radius * std::cos(angle), top + 35 + radius * std::sin(angle));
    }
    view->StrokePolygon(star, 10);
    BPoint curve[4] = {BPoint(left, bottom + 30), BPoint(left + 120, bottom - 10),
                       BPoint(left + 240, bottom + 70), BPoint(left + 360, bottom + 30)};
    view->StrokeBezier(curve);
    // Starts 30 degrees above the right-hand horizontal and runs 300 anticlockwise, leaving a 60
    // degree wedge open on the right.
    view->FillArc(BRect(left + 400, bottom, left + 460, bottom + 60), 30, 300);
    view->SetPenSize(1);
    return bottom + 60;
}

float TestPageDocument::DrawGrayRamp(BView* view, float top)
{
    const int32 steps = 17;
    float left = fArea.left + 10;
    float width = (fArea.Width() - 20) / steps;
    set_font(view, be_plain_font, 8);
    for (int32 i = 0; i < steps; i++) {
        // Level runs from 0 to 255 in 16 equal parts, rounded; dividing by steps - 1 makes the
        // last exactly white. The label gives darkness instead: step 8 has level 128 and reads
        // 50%.
        uint8 level = uint8(std::lround(255.0 * i / (steps - 1)));
        view->SetHighColor(level, level, level);
        float x = left + i * width;
        view->FillRect(BRect(x, top, x + width - 1, top + 30));
        char label[8];
        snprintf(label, sizeof(label), "%d%%", int(std::lround(100.0 * (255 - level) / 255)));
        view->SetHighColor(kBlack);
        view->DrawString(label, BPoint(x + 2, top + 41));
    }
    view->SetHighColor(kBlack);
    view->StrokeRect(BRect(left, top, left + steps * width - 1, top + 30));
    return top + 44;
}

std::vector<TestPageDocument::ColourPatch>
TestPageDocument::ColourPatches(const PageGeometry& geometry)
{
    // White must stay last, since DrawColourPatches outlines the last patch. The gray names give
    // darkness, so 75% is level 64.
    static constexpr struct {
        const char* name;
        rgb_color color;
    } kinds[] = {
        {"Cyan", {0, 255, 255, 255}},       {"Magenta", {255, 0, 255, 255}},
        {"Yellow", {255, 255, 0, 255}},     {"Red", {255, 0, 0, 255}},
        {"Green", {0, 255, 0, 255}},        {"Blue", {0, 0, 255, 255}},
        {"Black", {0, 0, 0, 255}},          {"Gray 75%", {64, 64, 64, 255}},
        {"Gray 50%", {128, 128, 128, 255}}, {"Gray 25%", {191, 191, 191, 255}},
        {"White", {255, 255, 255, 255}},
    };
    const BRect area = drawn_area(geometry);
    // Each patch takes an equal share of the width, its gap included: an area 504 wide gives a
    // pitch of 44 and patches 39 wide.
    const float pitch = (area.Width() - 20) / float(std::size(kinds));
    const float top = area.bottom - 10 - kPatchLabelHeight - kPatchHeight;
    std::vector<ColourPatch> patches;
    float left = area.left + 10;
    for (const auto& kind : kinds) {
        patches.push_back({kind.name, kind.color,
                           BRect(left, top, left + pitch - kPatchGap, top + kPatchHeight)});
        left += pitch;
    }
    return patches;
}

float TestPageDocument::DrawColourPatches(BView* view)
{
    const std::vector<ColourPatch> patches = ColourPatches(fGeometry);
    set_font(view, be_plain_font, 8);
    for (const ColourPatch& patch : patches) {
        view->SetHighColor(patch.color);
        view->FillRect(patch.frame);
        view->SetHighColor(kBlack);
        view->DrawString(patch.name, BPoint(patch.frame.left, patch.frame.bottom + 9));
    }
    // White shows only by its edge.
    view->SetPenSize(0.5f);
    // Drawn one unit outside the patch, so the line does not mark the white itself.
    view->StrokeRect(patches.back().frame.InsetByCopy(-1, -1));
    view->SetPenSize(1);
    return patches.front().frame.top - 14;
}

float TestPageDocument::DrawPhoto(BView* view, float top, float bottom)
{
    if (fPhoto == nullptr)
        return top;
    float width = fArea.Width() - 20;
    float height = width * kPhotoHeight / kPhotoWidth;
    // At full width the picture is half as high as wide. When that is too tall, the room sets the
    // height and the width follows: 198 units high gives 396 wide, centred.
    if (top + height > bottom) {
        height = bottom - top;
        width = height * kPhotoWidth / kPhotoHeight;
    }
    float left = fArea.left + (fArea.Width() - width) / 2;
    view->DrawBitmap(fPhoto.get(), fPhoto->Bounds(),
                     BRect(left, top, left + width - 1, top + height - 1));
    return top + height;
}
