#pragma once

#include <string>

#include <Invoker.h>
#include <View.h>

// A view the user operates: it has a label, can be disabled, and sends its message when
// invoked, to its target or, when it has none, to its window.
class BControl : public BView, public BInvoker
{
public:
    // Takes ownership of message.
    BControl(BRect frame, const char* name, const char* label, BMessage* message,
             uint32 resizingMode, uint32 flags);
    ~BControl() override;

    virtual void SetLabel(const char* label);
    const char* Label() const;
    virtual void SetEnabled(bool enabled);
    bool IsEnabled() const;
    virtual void SetValue(int32 value);
    int32 Value() const;

    status_t Invoke(BMessage* message = nullptr) override;

private:
    std::string fLabel;
    bool fEnabled = true;
    int32 fValue = 0;
};
