/*
 * Keeps a control's label, enabled state and value, and asks for a redraw when one is set.
 * SetEnabled and SetValue return early when nothing changes; SetLabel redraws each time.
 */
#include <Control.h>

#include <Message.h>
#include <Theme.h>
#include <Window.h>

BControl::BControl(BRect frame, const char* name, const char* label, BMessage* message,
                   uint32 resizingMode, uint32 flags)
    : BView(frame, name, resizingMode, flags), BInvoker(message),
      fLabel(label != nullptr ? label : "")
{
    SetViewColor(Theme::kPanel);
    SetLowColor(Theme::kPanel);
}

BControl::~BControl() = default;

void BControl::SetLabel(const char* label)
{
    fLabel = label != nullptr ? label : "";
    Invalidate();
}

const char* BControl::Label() const
{
    return fLabel.c_str();
}

void BControl::SetEnabled(bool enabled)
{
    if (enabled == fEnabled)
        return;
    fEnabled = enabled;
    Invalidate();
}

bool BControl::IsEnabled() const
{
    return fEnabled;
}

void BControl::SetValue(int32 value)
{
    if (value == fValue)
        return;
    fValue = value;
    Invalidate();
}

int32 BControl::Value() const
{
    return fValue;
}

// With no target, the message posted to the window is the argument or, when that is null, the
// control's own. B_BAD_VALUE means that there was neither, or that the control is in no window.
status_t BControl::Invoke(BMessage* message)
{
    if (Target() != nullptr)
        return BInvoker::Invoke(message);
    if (message == nullptr)
        message = Message();
    if (message == nullptr || Window() == nullptr)
        return B_BAD_VALUE;
    return Window()->PostMessage(message);
}
