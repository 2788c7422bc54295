/*
 * Keeps the size and state flags that a list reads for layout and drawing. The setters just store
 * values: repainting and scroll ranges are left to the list that holds the item.
 */
#include <ListItem.h>

#include <cmath>

#include <Font.h>

BListItem::BListItem(uint32 outlineLevel, bool expanded) : fLevel(outlineLevel), fExpanded(expanded)
{
}

BListItem::~BListItem() = default;

float BListItem::Height() const
{
    return fHeight;
}

float BListItem::Width() const
{
    return fWidth;
}

void BListItem::SetHeight(float height)
{
    fHeight = height;
}

void BListItem::SetWidth(float width)
{
    fWidth = width;
}

bool BListItem::IsSelected() const
{
    return fSelected;
}

void BListItem::Select()
{
    fSelected = true;
}

void BListItem::Deselect()
{
    fSelected = false;
}

bool BListItem::IsEnabled() const
{
    return fEnabled;
}

void BListItem::SetEnabled(bool enabled)
{
    fEnabled = enabled;
}

bool BListItem::IsExpanded() const
{
    return fExpanded;
}

void BListItem::SetExpanded(bool expanded)
{
    fExpanded = expanded;
}

uint32 BListItem::OutlineLevel() const
{
    return fLevel;
}

// The font must not be null; the view is unused here.
void BListItem::Update(BView*, const BFont* font)
{
    font_height height;
    font->GetHeight(&height);
    // Rounding up keeps rows on whole pixels: 9.3 + 2.5 + 0.4 is 12.2, which gives 13 + 2 = 15.
    fHeight = std::ceil(height.ascent + height.descent + height.leading) + 2;
}
