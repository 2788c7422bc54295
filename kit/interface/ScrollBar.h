#pragma once

#include <View.h>

// A bar that scrolls its target view: its value is the target's left (horizontal bar) or top
// (vertical bar) coordinate in the target's own scrolled space. It has an arrow at each end
// (a click moves by the small step), a trough (a click moves by the large step) and a knob
// whose share of the trough is the proportion.
class BScrollBar : public BView
{
public:
    BScrollBar(BRect frame, const char* name, BView* target, float min, float max,
               orientation direction);
    ~BScrollBar() override;

    // Kept within the range; a change scrolls the target.
    void SetValue(float value);
    float Value() const;
    // The visible share of the content, as given; the knob is drawn with it limited to 0..1.
    void SetProportion(float proportion);
    float Proportion() const;
    void SetRange(float min, float max);
    void GetRange(float* min, float* max) const;
    void SetSteps(float smallStep, float largeStep);
    void GetSteps(float* smallStep, float* largeStep) const;
    void SetTarget(BView* target);
    BView* Target() const;
    orientation Orientation() const;

    // Called after the value changed; scrolls the target there.
    virtual void ValueChanged(float newValue);

    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;
    void MouseUp(BPoint where) override;

private:
    friend class BWindow;
    // While the knob is dragged, the window hands the mouse's moves here.
    void MouseMovedTo(BPoint where);

    float Length() const;
    float ArrowLength() const;
    BRect KnobFrame() const;
    float Along(BPoint point) const;
    void DrawArrow(BRect frame, bool towardsEnd);

    BView* fTarget = nullptr;
    orientation fOrientation;
    float fMin;
    float fMax;
    float fValue = 0;
    float fProportion = 0;
    float fSmallStep = 1;
    float fLargeStep = 10;
    bool fDragging = false;
    float fDragOffset = 0;
};
