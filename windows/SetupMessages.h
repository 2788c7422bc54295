#pragma once

#include <SupportDefs.h>

// The `what` codes the driver's windows get from their controls.
enum : uint32 {
    kOkPressed = four_char_code("ok__"),     // OK button, model list invocation
    kCancelPressed = four_char_code("cncl"), // Cancel button
    kModelSelected = four_char_code("modl"), // the model list's selection changed
};
