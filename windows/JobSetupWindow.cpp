/*
 * Configures SetupWindow for job setup; the settings message is ignored.
 */
#include "JobSetupWindow.h"

JobSetupWindow::JobSetupWindow(BMessage*)
    : SetupWindow(400, "Job Setup", B_NOT_ZOOMABLE, "JobSetup")
{
}

JobSetupWindow::~JobSetupWindow() = default;
