#pragma once

#include <string>

#include <ListItem.h>

// A row that shows a line of text. It keeps a copy of the text.
class BStringItem : public BListItem
{
public:
    explicit BStringItem(const char* text, uint32 outlineLevel = 0, bool expanded = true);
    ~BStringItem() override;

    void SetText(const char* text);
    const char* Text() const;

    void DrawItem(BView* owner, BRect frame, bool complete = false) override;
    void Update(BView* owner, const BFont* font) override;

private:
    std::string fText;
    float fBaseline = 0;
};
