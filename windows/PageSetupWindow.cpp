/*
 * Configures SetupWindow for page setup; the settings message is ignored.
 */
#include "PageSetupWindow.h"

PageSetupWindow::PageSetupWindow(BMessage*)
    : SetupWindow(200, "Page Setup", B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_NOT_MINIMIZABLE,
                  "PageSetup")
{
}

PageSetupWindow::~PageSetupWindow() = default;
