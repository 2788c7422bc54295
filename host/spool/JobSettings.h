#pragma once

#include <string>

#include <Message.h>
#include <SupportDefs.h>

// The settings a job is spooled with: the page settings and the job settings of one
// printer in one message, as the spool file carries them.
class JobSettings
{
public:
    // What the driver's page and job setup write, for spooling without a printer.
    static BMessage Defaults();
    // The page settings with every field of the job settings added over them.
    static BMessage Merge(const BMessage& page, const BMessage& job);
    static void SetCopies(BMessage* settings, int32 copies);
    // Whether stored settings can be printed with: every key of the page and job setup
    // that is there has its own type and a sane value. What is wrong goes to *problem.
    static bool Check(const BMessage& settings, std::string* problem);
};
