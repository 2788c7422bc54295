/*
 * Draws a panel's border, raised or etched, with an optional label set into its top edge. Draw
 * lowers the top edge by what BorderTop returns, strokes the border and paints the label last,
 * because the label erases the stretch of border behind it. The setters only store their value and
 * invalidate.
 */
#include <Box.h>

#include <cmath>

#include <Font.h>
#include <Theme.h>

namespace
{

constexpr float kLabelLeft = 10;
constexpr float kLabelGap = 2;

} // namespace

BBox::BBox(BRect frame, const char* name, uint32 resizingMode, uint32 flags, border_style border)
    : BView(frame, name, resizingMode, flags), fBorder(border)
{
    SetViewColor(Theme::kPanel);
    SetLowColor(Theme::kPanel);
}

BBox::~BBox() = default;

void BBox::SetLabel(const char* label)
{
    // Null is stored as an empty string, and Label() turns empty back into null, so setting ""
    // also reads back as null.
    fLabel = label != nullptr ? label : "";
    Invalidate();
}

const char* BBox::Label() const
{
    return fLabel.empty() ? nullptr : fLabel.c_str();
}

void BBox::SetBorder(border_style border)
{
    fBorder = border;
    Invalidate();
}

border_style BBox::Border() const
{
    return fBorder;
}

void BBox::Draw(BRect)
{
    BRect frame = Bounds();
    frame.top += BorderTop();
    // Any other border style strokes nothing, though a label is still drawn.
    if (fBorder == B_PLAIN_BORDER)
        DrawPlainBorder(frame);
    else if (fBorder == B_FANCY_BORDER)
        DrawFancyBorder(frame);
    if (!fLabel.empty())
        DrawLabel();
}

void BBox::FrameResized(float, float)
{
    // The border runs along the edges, so a new size moves all of it.
    Invalidate();
}

// With a label, the top border runs through the middle of the label's line.
float BBox::BorderTop() const
{
    if (fLabel.empty())
        return 0;
    font_height height;
    be_plain_font->GetHeight(&height);
    // An ascent of 9 and a descent of 3 put the border at 6; rounding down keeps it on a whole
    // pixel.
    return std::floor((height.ascent + height.descent) / 2);
}

void BBox::DrawPlainBorder(BRect frame)
{
    SetHighColor(Theme::kLight);
    StrokeLine(frame.LeftBottom(), frame.LeftTop());
    StrokeLine(frame.LeftTop(), frame.RightTop());
    SetHighColor(Theme::kShadow);
    StrokeLine(frame.RightTop(), frame.RightBottom());
    StrokeLine(frame.RightBottom(), frame.LeftBottom());
}

void BBox::DrawFancyBorder(BRect frame)
{
    SetHighColor(Theme::kShadow);
    StrokeRect(BRect(frame.left, frame.top, frame.right - 1, frame.bottom - 1));
    SetHighColor(Theme::kLight);
    // Offset by one pixel and drawn second, the light rectangle wins wherever the two cross.
    StrokeRect(BRect(frame.left + 1, frame.top + 1, frame.right, frame.bottom));
}

void BBox::DrawLabel()
{
    SetFont(be_plain_font);
    font_height height;
    GetFontHeight(&height);
    float width = StringWidth(fLabel.c_str());
    SetHighColor(ViewColor());
    // Clears the border behind the label with a gap either side: a 40 pixel wide label clears
    // columns 8 to 51.
    FillRect(BRect(kLabelLeft - kLabelGap, 0, kLabelLeft + std::ceil(width) + kLabelGap - 1,
                   std::ceil(height.ascent + height.descent)));
    SetHighColor(Theme::kText);
    SetLowColor(ViewColor());
    DrawString(fLabel.c_str(), BPoint(kLabelLeft, std::ceil(height.ascent)));
}
