#pragma once

#include <SupportDefs.h>

// Messages every looper understands.
enum : uint32 {
    B_QUIT_REQUESTED = 0x5f515549, // '_QUI'
};
