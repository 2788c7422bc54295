/*
 * A push button that invokes its message on a mouse release inside it, or on space or enter.
 * MouseDown and MouseUp share fPressed, which Draw reads to show the face sunken. fDefault adds an
 * outer outline; once the button is in a window, MakeDefault goes through the window and leaves
 * the flag to SetDefaultFlag.
 */
#include <Button.h>

#include <algorithm>
#include <cmath>

#include <Font.h>
#include <Theme.h>
#include <Window.h>

namespace
{

// Kept free on every side even when the button is not the default, so the face stays put when the
// outline comes or goes.
constexpr float kOutline = 3;
constexpr float kMinimumWidth = 75;
constexpr float kLabelPadding = 24;
constexpr float kHeightPadding = 10;

} // namespace

BButton::BButton(BRect frame, const char* name, const char* label, BMessage* message,
                 uint32 resizingMode, uint32 flags)
    : BControl(frame, name, label, message, resizingMode, flags)
{
}

BButton::~BButton() = default;

void BButton::Draw(BRect)
{
    BRect bounds = Bounds();
    if (fDefault) {
        SetHighColor(Theme::kDarkShadow);
        StrokeRect(bounds);
        StrokeRect(bounds.InsetByCopy(1, 1));
    }
    BRect face = bounds.InsetByCopy(kOutline, kOutline);
    // A button disabled while held down is drawn raised again.
    bool pressed = fPressed && IsEnabled();
    SetHighColor(pressed ? Theme::kButtonPressed : Theme::kButtonFace);
    FillRect(face);
    SetHighColor(IsEnabled() ? Theme::kDarkShadow : Theme::kShadow);
    StrokeRect(face);
    BRect bevel = face.InsetByCopy(1, 1);
    // Swapping the light and shadow edges makes the pressed face look sunken.
    SetHighColor(pressed ? Theme::kShadow : Theme::kLight);
    StrokeLine(bevel.LeftBottom(), bevel.LeftTop());
    StrokeLine(bevel.LeftTop(), bevel.RightTop());
    SetHighColor(pressed ? Theme::kLight : Theme::kShadow);
    StrokeLine(bevel.RightTop(), bevel.RightBottom());
    StrokeLine(bevel.RightBottom(), bevel.LeftBottom());

    font_height height;
    GetFontHeight(&height);
    float labelWidth = StringWidth(Label());
    // A BRect's width is one less than the pixels it covers, hence the + 1: a width of 79 and a 30
    // pixel label give x = 25.
    float x = std::floor((bounds.Width() + 1 - labelWidth) / 2);
    float y = std::floor((bounds.Height() + 1 + height.ascent - height.descent) / 2);
    SetLowColor(pressed ? Theme::kButtonPressed : Theme::kButtonFace);
    SetHighColor(IsEnabled() ? Theme::kText : Theme::kDisabledText);
    DrawString(Label(), BPoint(x, y));
    if (IsFocus() && IsEnabled()) {
        SetHighColor(Theme::kFocus);
        StrokeLine(BPoint(x, y + 2), BPoint(x + labelWidth - 1, y + 2));
    }
}

void BButton::MouseDown(BPoint)
{
    if (!IsEnabled())
        return;
    fPressed = true;
    Invalidate();
}

void BButton::MouseUp(BPoint where)
{
    if (!fPressed)
        return;
    // Cleared before Invoke(), so the press is already over when the message goes out. Releasing
    // outside the bounds cancels the click.
    fPressed = false;
    Invalidate();
    if (IsEnabled() && Bounds().Contains(where))
        Invoke();
}

void BButton::KeyDown(const char* bytes, int32 numBytes)
{
    if (numBytes == 1 && (bytes[0] == B_SPACE || bytes[0] == B_ENTER) && IsEnabled()) {
        Invoke();
        return;
    }
    BControl::KeyDown(bytes, numBytes);
}

void BButton::AttachedToWindow()
{
    BControl::AttachedToWindow();
    // Hands over a default state chosen before there was a window to tell.
    if (fDefault)
        Window()->SetDefaultButton(this);
}

void BButton::GetPreferredSize(float* width, float* height)
{
    font_height metrics;
    be_plain_font->GetHeight(&metrics);
    float labelWidth = be_plain_font->StringWidth(Label());
    // Either pointer may be null. A 40 pixel label gives 64, raised to the minimum of 75; a 60
    // pixel one gives 84.
    if (width != nullptr)
        *width = std::max(std::ceil(labelWidth) + kLabelPadding, kMinimumWidth);
    if (height != nullptr)
        *height = std::ceil(metrics.ascent + metrics.descent + metrics.leading) + kHeightPadding;
}

void BButton::ResizeToPreferred()
{
    float width = 0;
    float height = 0;
    GetPreferredSize(&width, &height);
    ResizeTo(width, height);
}

void BButton::MakeDefault(bool isDefault)
{
    if (Window() == nullptr) {
        fDefault = isDefault;
        return;
    }
    if (isDefault)
        Window()->SetDefaultButton(this);
    else if (Window()->DefaultButton() == this)
        Window()->SetDefaultButton(nullptr);
}

bool BButton::IsDefault() const
{
    return fDefault;
}

void BButton::SetDefaultFlag(bool isDefault)
{
    // An unchanged flag causes no redraw.
    if (isDefault == fDefault)
        return;
    fDefault = isDefault;
    Invalidate();
}
