// The program's own ippRead stands in front of CUPS's, for PAPPL as for every caller in the
// process, so that RequestLimits measures each request the server reads whole.
#include <dlfcn.h>

#include <cups/cups.h>

#include "RequestLimits.h"

extern "C" ipp_state_t ippRead(http_t* http, ipp_t* ipp)
{
    using ReadFunction = ipp_state_t (*)(http_t*, ipp_t*);
    static const auto read = reinterpret_cast<ReadFunction>(dlsym(RTLD_NEXT, "ippRead"));
    if (read == nullptr)
        return IPP_STATE_ERROR;
    const ipp_state_t state = read(http, ipp);
    if (state == IPP_STATE_DATA)
        RequestLimits::Check(ipp);
    return state;
}
