/*
 * Keeps one flag per thread, set until that same thread clears it.
 */
#include "UploadEnd.h"

namespace
{

thread_local bool sBrokenOff = false;

} // namespace

void UploadEnd::NoteBrokenOff()
{
    sBrokenOff = true;
}

void UploadEnd::Forget()
{
    sBrokenOff = false;
}

bool UploadEnd::BrokeOff()
{
    return sBrokenOff;
}
