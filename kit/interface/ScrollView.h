#pragma once

#include <View.h>

class BScrollBar;

// A frame around a target view with scroll bars that scroll it. The target keeps its place:
// the scroll view takes the target's frame in the parent, grown by the border on every side,
// by B_V_SCROLL_BAR_WIDTH on the right for a vertical bar and by B_H_SCROLL_BAR_HEIGHT at the
// bottom for a horizontal one, and the target becomes its child. The bars lie right of and
// below the target, each as long as the target's side.
class BScrollView : public BView
{
public:
    BScrollView(const char* name, BView* target, uint32 resizingMode = B_FOLLOW_LEFT_TOP,
                uint32 flags = 0, bool horizontal = false, bool vertical = false,
                border_style border = B_FANCY_BORDER);
    ~BScrollView() override;

    // The scroll view's own bar of that orientation, or null.
    BScrollBar* ScrollBar(orientation which) const;
    BView* Target() const;
    border_style Border() const;

    void Draw(BRect updateRect) override;

private:
    static float BorderWidth(border_style border);
    static BRect FrameAround(BView* target, bool horizontal, bool vertical, border_style border);
    void DrawResizeKnob(BRect corner);

    BView* fTarget;
    BScrollBar* fHorizontal = nullptr;
    BScrollBar* fVertical = nullptr;
    border_style fBorder;
};
