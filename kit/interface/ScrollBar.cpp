/*
 * Keeps a value within a range, draws it as a knob between two arrows, and scrolls a target view
 * to it. Arrow clicks, trough clicks and knob drags all end in SetValue, which clamps, stores,
 * calls ValueChanged and redraws. Drawing and hit testing share ArrowLength and KnobFrame, so what
 * is clicked matches what is seen. Bar and target point at each other, and SetTarget keeps the two
 * links in step.
 */
#include <ScrollBar.h>

#include <algorithm>

#include <Theme.h>

namespace
{

constexpr float kMinimumKnob = 10;

} // namespace

BScrollBar::BScrollBar(BRect frame, const char* name, BView* target, float min, float max,
                       orientation direction)
    : BView(frame, name,
            direction == B_VERTICAL ? 0x1434 /* top, right and bottom follow */
                                    : 0x3234 /* left, right and bottom follow */,
            B_WILL_DRAW),
      fOrientation(direction), fMin(min), fMax(std::max(min, max))
{
    SetViewColor(Theme::kPanel);
    SetTarget(target);
}

BScrollBar::~BScrollBar()
{
    // Clears the target's pointer to this bar, which would otherwise dangle.
    SetTarget(nullptr);
}

void BScrollBar::SetValue(float value)
{
    // std::clamp needs fMin <= fMax, which the constructor and SetRange ensure by raising the
    // maximum.
    value = std::clamp(value, fMin, fMax);
    if (value == fValue)
        return;
    // Stored before ValueChanged runs, so an override reads the new value and a nested call with
    // the same value returns at once.
    fValue = value;
    ValueChanged(value);
    Invalidate();
}

float BScrollBar::Value() const
{
    return fValue;
}

void BScrollBar::SetProportion(float proportion)
{
    fProportion = proportion;
    Invalidate();
}

float BScrollBar::Proportion() const
{
    return fProportion;
}

void BScrollBar::SetRange(float min, float max)
{
    fMin = min;
    fMax = std::max(min, max);
    Invalidate();
    // Brings the old value into the new range: 80 in a range cut to 0..50 becomes 50, and the
    // target scrolls with it.
    SetValue(fValue);
}

void BScrollBar::GetRange(float* min, float* max) const
{
    if (min != nullptr)
        *min = fMin;
    if (max != nullptr)
        *max = fMax;
}

void BScrollBar::SetSteps(float smallStep, float largeStep)
{
    fSmallStep = smallStep;
    fLargeStep = largeStep;
}

void BScrollBar::GetSteps(float* smallStep, float* largeStep) const
{
    if (smallStep != nullptr)
        *smallStep = fSmallStep;
    if (largeStep != nullptr)
        *largeStep = fLargeStep;
}

void BScrollBar::SetTarget(BView* target)
{
    // The old target is released only if it still refers to this bar, so a bar that has since
    // replaced this one stays attached.
    if (fTarget != nullptr && fTarget->ScrollBar(fOrientation) == this)
        fTarget->SetScrollBar(fOrientation, nullptr);
    fTarget = target;
    if (fTarget != nullptr)
        fTarget->SetScrollBar(fOrientation, this);
}

BView* BScrollBar::Target() const
{
    return fTarget;
}

orientation BScrollBar::Orientation() const
{
    return fOrientation;
}

void BScrollBar::ValueChanged(float newValue)
{
    if (fTarget == nullptr)
        return;
    // The coordinate on the other axis is passed back unchanged, so a bar moves its target along
    // its own axis only.
    BRect bounds = fTarget->Bounds();
    if (fOrientation == B_VERTICAL)
        fTarget->ScrollTo(BPoint(bounds.left, newValue));
    else
        fTarget->ScrollTo(BPoint(newValue, bounds.top));
}

float BScrollBar::Length() const
{
    // The 1 turns the distance between inclusive edges into a pixel length.
    BRect bounds = Bounds();
    return (fOrientation == B_VERTICAL ? bounds.Height() : bounds.Width()) + 1;
}

// Square arrows, unless the bar is too short for two squares and a knob.
float BScrollBar::ArrowLength() const
{
    BRect bounds = Bounds();
    float thickness = (fOrientation == B_VERTICAL ? bounds.Width() : bounds.Height()) + 1;
    // A bar 15 thick and 200 long has arrows of 15; at 30 long they shrink to 10, leaving 10 for
    // the knob.
    return std::min(thickness, std::max(0.0f, (Length() - kMinimumKnob) / 2));
}

float BScrollBar::Along(BPoint point) const
{
    BRect bounds = Bounds();
    return fOrientation == B_VERTICAL ? point.y - bounds.top : point.x - bounds.left;
}

BRect BScrollBar::KnobFrame() const
{
    float arrow = ArrowLength();
    float trough = Length() - 2 * arrow;
    float share = std::clamp(fProportion, 0.0f, 1.0f);
    // The lower bound drops to the trough's length when that is under kMinimumKnob, as std::clamp
    // needs ordered bounds.
    float knob = std::clamp(trough * share, std::min(kMinimumKnob, trough), trough);
    // The value's place in the range is applied to the free travel, not the whole trough. With
    // length 200, arrows of 15, proportion 0.25 and value 50 in 0..100, the knob is 42.5 long, the
    // travel 127.5, and the knob starts at 15 + 63.75 = 78.75. An empty range would divide by
    // zero, so it puts the knob at the start.
    float position = fMax > fMin ? (fValue - fMin) / (fMax - fMin) * (trough - knob) : 0;
    float start = arrow + position;
    BRect bounds = Bounds();
    if (fOrientation == B_VERTICAL)
        return BRect(bounds.left, bounds.top + start, bounds.right, bounds.top + start + knob - 1);
    return BRect(bounds.left + start, bounds.top, bounds.left + start + knob - 1, bounds.bottom);
}

void BScrollBar::Draw(BRect)
{
    BRect bounds = Bounds();
    SetHighColor(Theme::kShadow);
    FillRect(bounds);
    float arrow = ArrowLength();
    BRect first = bounds;
    BRect last = bounds;
    if (fOrientation == B_VERTICAL) {
        // An arrow length of zero makes this frame invalid, and DrawArrow then draws nothing.
        first.bottom = first.top + arrow - 1;
        last.top = last.bottom - arrow + 1;
    } else {
        first.right = first.left + arrow - 1;
        last.left = last.right - arrow + 1;
    }
    DrawArrow(first, false);
    DrawArrow(last, true);
    // With nowhere to scroll and the whole content visible, the trough stays without a knob.
    if (fMax <= fMin && fProportion >= 1)
        return;
    BRect knob = KnobFrame();
    SetHighColor(Theme::kButtonFace);
    FillRect(knob);
    SetHighColor(Theme::kDarkShadow);
    StrokeRect(knob);
    SetHighColor(Theme::kLight);
    StrokeLine(BPoint(knob.left + 1, knob.bottom - 1), BPoint(knob.left + 1, knob.top + 1));
    StrokeLine(BPoint(knob.left + 1, knob.top + 1), BPoint(knob.right - 1, knob.top + 1));
}

void BScrollBar::DrawArrow(BRect frame, bool towardsEnd)
{
    if (!frame.IsValid())
        return;
    SetHighColor(Theme::kButtonFace);
    FillRect(frame);
    SetHighColor(Theme::kDarkShadow);
    StrokeRect(frame);
    float cx = (frame.left + frame.right) / 2;
    float cy = (frame.top + frame.bottom) / 2;
    // Leaves about three pixels on either side of the triangle, but never lets it shrink below 1.
    float r = std::max(1.0f, (std::min(frame.Width(), frame.Height()) - 6) / 2);
    if (fOrientation == B_VERTICAL) {
        float tip = towardsEnd ? cy + r / 2 : cy - r / 2;
        float base = towardsEnd ? cy - r / 2 : cy + r / 2;
        FillTriangle(BPoint(cx, tip), BPoint(cx - r, base), BPoint(cx + r, base));
    } else {
        float tip = towardsEnd ? cx + r / 2 : cx - r / 2;
        float base = towardsEnd ? cx - r / 2 : cx + r / 2;
        FillTriangle(BPoint(tip, cy), BPoint(base, cy - r), BPoint(base, cy + r));
    }
}

void BScrollBar::MouseDown(BPoint where)
{
    float along = Along(where);
    float arrow = ArrowLength();
    BRect knob = KnobFrame();
    float knobStart = Along(knob.LeftTop());
    float knobEnd = Along(knob.RightBottom());
    // The arrows are tested first, then the trough on either side of the knob, so what remains is
    // the knob itself. SetValue limits steps that would pass an end.
    if (along < arrow)
        SetValue(fValue - fSmallStep);
    else if (along >= Length() - arrow)
        SetValue(fValue + fSmallStep);
    else if (along < knobStart)
        SetValue(fValue - fLargeStep);
    else if (along > knobEnd)
        SetValue(fValue + fLargeStep);
    else {
        fDragging = true;
        // Remembers where the knob was gripped, so it does not jump under the mouse at the first
        // move.
        fDragOffset = along - knobStart;
    }
}

void BScrollBar::MouseUp(BPoint)
{
    fDragging = false;
}

void BScrollBar::MouseMovedTo(BPoint where)
{
    if (!fDragging || fMax <= fMin)
        return;
    float arrow = ArrowLength();
    BRect knob = KnobFrame();
    // Adds back the 1 that KnobFrame took off for the inclusive edge.
    float knobLength = Along(knob.RightBottom()) - Along(knob.LeftTop()) + 1;
    float travel = Length() - 2 * arrow - knobLength;
    // A knob that fills the trough cannot move, and dividing by the travel would fail.
    if (travel <= 0)
        return;
    // The reverse of KnobFrame: a start of 63.75 in a travel of 127.5 gives 50 in 0..100. Dragging
    // past an end is clamped by SetValue.
    float start = Along(where) - fDragOffset - arrow;
    SetValue(fMin + start / travel * (fMax - fMin));
}
