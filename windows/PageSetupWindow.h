#pragma once

#include "SetupWindow.h"

class BMessage;

// The "Page Setup" window, 200 pixels wide, of a fixed size.
class PageSetupWindow : public SetupWindow
{
public:
    // Built hidden. The window does not keep settings: it has nothing to show of them.
    explicit PageSetupWindow(BMessage* settings);
    ~PageSetupWindow() override;
};
