#pragma once

#include <string>

#include <OS.h>
#include <Window.h>

class BButton;

// A modal message with up to three buttons, the last of which is the default one. Go shows
// it, blocks the calling thread until a button is pressed, closes the alert and returns the
// button's index. Escape presses the first button when there are several.
class BAlert : public BWindow
{
public:
    BAlert(const char* title, const char* text, const char* button0, const char* button1 = nullptr,
           const char* button2 = nullptr, button_width width = B_WIDTH_AS_USUAL,
           alert_type type = B_INFO_ALERT);
    ~BAlert() override;

    // The alert is gone when Go returns. -1 for an alert without buttons, or when it could
    // not wait for an answer.
    int32 Go();

    const char* Text() const;
    int32 CountButtons() const;
    BButton* ButtonAt(int32 index) const;

    void MessageReceived(BMessage* message) override;
    void DispatchMessage(BMessage* message, BHandler* target) override;
    // Closing is no answer: an alert goes away only through its buttons.
    bool QuitRequested() override;

private:
    void Build(const char* const labels[], int32 count, button_width width, alert_type type);
    void Press(int32 index);

    std::string fText;
    BButton* fButtons[3] = {};
    int32 fButtonCount = 0;
    int32 fPressed = -1;
    sem_id fDone;
};
