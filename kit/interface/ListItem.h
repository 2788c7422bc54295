#pragma once

#include <Rect.h>
#include <SupportDefs.h>

class BFont;
class BView;

// One row of a BListView. The list sets its selection state and asks it to draw itself.
class BListItem
{
public:
    explicit BListItem(uint32 outlineLevel = 0, bool expanded = true);
    virtual ~BListItem();
    BListItem(const BListItem&) = delete;
    BListItem& operator=(const BListItem&) = delete;

    // Height in pixels of the row.
    float Height() const;
    float Width() const;
    void SetHeight(float height);
    void SetWidth(float width);

    bool IsSelected() const;
    void Select();
    void Deselect();
    bool IsEnabled() const;
    void SetEnabled(bool enabled);
    bool IsExpanded() const;
    void SetExpanded(bool expanded);
    uint32 OutlineLevel() const;

    // Draws the row into frame of owner. complete asks for the background too, which a
    // selected row always paints.
    virtual void DrawItem(BView* owner, BRect frame, bool complete = false) = 0;
    // Called when the item joins a list: sets its size for the list's font. The default
    // makes the row as high as a line of that font plus two pixels.
    virtual void Update(BView* owner, const BFont* font);

private:
    float fHeight = 0;
    float fWidth = 0;
    uint32 fLevel;
    bool fExpanded;
    bool fSelected = false;
    bool fEnabled = true;
};

// Programs write #include <ListItem.h> for the string item as well.
#include <StringItem.h>
