#pragma once

#include <Control.h>

// A push button. Pressing it (a click released over it, Space or Enter while it has the
// focus, Enter anywhere in the window when it is the default button) sends a copy of its
// message to its window. A disabled button cannot be pressed.
//
// Its preferred size comes from the plain font: with fh = ascent + descent + leading and lw
// the label's width,
//     width  = max(ceil(lw) + 24, 75)
//     height = ceil(fh) + 10
// The frame always leaves three pixels around the bevelled face for the default button's
// outline, so a default button and a plain one of the same label have the same size.
class BButton : public BControl
{
public:
    BButton(BRect frame, const char* name, const char* label, BMessage* message,
            uint32 resizingMode = B_FOLLOW_LEFT_TOP, uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
    ~BButton() override;

    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;
    void MouseUp(BPoint where) override;
    void KeyDown(const char* bytes, int32 numBytes) override;
    void AttachedToWindow() override;
    void GetPreferredSize(float* width, float* height) override;
    void ResizeToPreferred() override;

    // The window's default button takes Enter. Made default before it is in a window, the
    // button becomes its window's default button when it is attached.
    virtual void MakeDefault(bool isDefault);
    bool IsDefault() const;

private:
    friend class BWindow;
    void SetDefaultFlag(bool isDefault);

    bool fDefault = false;
    bool fPressed = false;
};
