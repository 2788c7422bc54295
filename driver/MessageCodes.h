#pragma once

#include <SupportDefs.h>

// The `what` codes the driver's hooks, transports and windows exchange.
enum : uint32 {
    kReplyOk = four_char_code("okok"),       // a hook succeeded
    kReplyFailed = four_char_code("baad"),   // take_job: the job failed
    kTransportInit = four_char_code("TRIN"), // the message init_transport receives
    kOkPressed = four_char_code("ok__"),     // OK button, model list invocation
    kCancelPressed = four_char_code("cncl"), // Cancel button
    kModelSelected = four_char_code("modl"), // the model list's selection changed
};
