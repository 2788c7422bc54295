/*
 * Fills a message with default settings through four overloads of one helper, chosen by the
 * value's type. Each looks for the name under that type and replaces the first value or adds the
 * field, so a second call leaves one value rather than two.
 */
#include "DefaultSettings.h"

#include <Message.h>

namespace
{

void set_default(BMessage* settings, const char* name, int64 value)
{
    if (settings->HasInt64(name, 0))
        settings->ReplaceInt64(name, 0, value);
    else
        settings->AddInt64(name, value);
}

void set_default(BMessage* settings, const char* name, int32 value)
{
    if (settings->HasInt32(name, 0))
        settings->ReplaceInt32(name, 0, value);
    else
        settings->AddInt32(name, value);
}

void set_default(BMessage* settings, const char* name, BRect value)
{
    if (settings->HasRect(name, 0))
        settings->ReplaceRect(name, 0, value);
    else
        settings->AddRect(name, value);
}

void set_default(BMessage* settings, const char* name, float value)
{
    if (settings->HasFloat(name, 0))
        settings->ReplaceFloat(name, 0, value);
    else
        settings->AddFloat(name, value);
}

} // namespace

void set_default_page_settings(BMessage* settings)
{
    // The cast picks the int64 overload: kDefaultDotsPerInch is an int32 and would otherwise be
    // stored as one.
    set_default(settings, "xres", int64(kDefaultDotsPerInch));
    set_default(settings, "yres", int64(kDefaultDotsPerInch));
    set_default(settings, "orientation", int32(1));
    set_default(settings, "paper_rect", kDefaultPaperRect);
    set_default(settings, "printable_rect", kDefaultPaperRect);
    // The f matters: a double would fit several overloads equally well and not compile.
    set_default(settings, "scaling", 72.0f);
}

void set_default_job_settings(BMessage* settings)
{
    set_default(settings, "copies", int32(1));
    set_default(settings, "first_page", int32(1));
    set_default(settings, "last_page", int32(65535));
}
