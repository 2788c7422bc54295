#pragma once

#include <string>

#include <View.h>

// A panel with a border and an optional label in its top border. The plain border is a flat
// raised edge, the fancy one an etched groove; a box two pixel rows high with a fancy border
// is a separator line.
class BBox : public BView
{
public:
    BBox(BRect frame, const char* name = nullptr, uint32 resizingMode = B_FOLLOW_LEFT_TOP,
         uint32 flags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE_JUMP,
         border_style border = B_FANCY_BORDER);
    ~BBox() override;

    // The label is drawn in the plain font, breaking the top border 10 pixels from the left.
    void SetLabel(const char* label);
    const char* Label() const;
    void SetBorder(border_style border);
    border_style Border() const;

    void Draw(BRect updateRect) override;
    void FrameResized(float newWidth, float newHeight) override;

private:
    float BorderTop() const;
    void DrawPlainBorder(BRect frame);
    void DrawFancyBorder(BRect frame);
    void DrawLabel();

    std::string fLabel;
    border_style fBorder;
};
