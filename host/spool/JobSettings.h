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

    // A job prints 1 to kMaxCopies copies, the command line's and a spool file's alike: a
    // print server's usual limit, far above any real job and far below a damaged count.
    static constexpr int32 kMaxCopies = 9999;
    static void SetCopies(BMessage* settings, int32 copies);
    // The copies the driver will print: the int32 "copies", or 1 when there is none.
    static int32 Copies(const BMessage& settings);
    // Whether stored settings can be printed with: every key of the page and job setup
    // that is there has its own type and a sane value. What is wrong goes to *problem.
    static bool Check(const BMessage& settings, std::string* problem);
};
