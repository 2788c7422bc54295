#pragma once

#include <DisplayBackend.h>

// Windows that live in memory only. Nothing is drawn anywhere but into the windows' own
// content images; a screenshot frames the content with the window's title tab and border.
class HeadlessDisplay : public DisplayBackend
{
public:
    std::unique_ptr<DisplayWindow> CreateWindow(BWindow* window,
                                                const DisplayWindowSpec& spec) override;
    BRect ScreenFrame() const override;
};
