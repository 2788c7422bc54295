#pragma once

#include "SetupWindow.h"

class BMessage;

// The "Job Setup" window, 400 pixels wide, which the user may resize.
class JobSetupWindow : public SetupWindow
{
public:
    // Built hidden. The window does not keep settings: it has nothing to show of them.
    explicit JobSetupWindow(BMessage* settings);
    ~JobSetupWindow() override;
};
