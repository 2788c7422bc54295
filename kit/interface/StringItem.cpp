/*
 * Draws a line of text as a list row, indented by its outline level. Update has to run before
 * DrawItem, since it takes the baseline from the font; until then the baseline is 0.
 */
#include <StringItem.h>

#include <cmath>

#include <Font.h>
#include <Theme.h>
#include <View.h>

namespace
{

constexpr float kTextLeft = 4;
constexpr float kLevelIndent = 10;

} // namespace

BStringItem::BStringItem(const char* text, uint32 outlineLevel, bool expanded)
    : BListItem(outlineLevel, expanded), fText(text != nullptr ? text : "")
{
}

BStringItem::~BStringItem() = default;

void BStringItem::SetText(const char* text)
{
    fText = text != nullptr ? text : "";
}

const char* BStringItem::Text() const
{
    return fText.c_str();
}

void BStringItem::DrawItem(BView* owner, BRect frame, bool complete)
{
    owner->PushState();
    rgb_color background = IsSelected() ? Theme::kSelection : owner->ViewColor();
    // An unselected row is filled only on a complete redraw; otherwise its text goes over the
    // pixels already there.
    if (IsSelected() || complete) {
        owner->SetHighColor(background);
        owner->FillRect(frame);
    }
    owner->SetLowColor(background);
    owner->SetHighColor(IsEnabled() ? Theme::kText : Theme::kDisabledText);
    owner->DrawString(fText.c_str(), BPoint(frame.left + kTextLeft + OutlineLevel() * kLevelIndent,
                                            frame.top + fBaseline));
    owner->PopState();
}

void BStringItem::Update(BView* owner, const BFont* font)
{
    BListItem::Update(owner, font);
    font_height height;
    font->GetHeight(&height);
    fBaseline = 1 + std::ceil(height.ascent);
    // The width includes DrawItem's indent, so a level 2 row is 4 + 2 * 10 = 24 wider than its
    // text.
    SetWidth(font->StringWidth(fText.c_str()) + kTextLeft + OutlineLevel() * kLevelIndent);
}
