/*
 * Sorts a failure by its status, bad data or type against everything else, and gives the message
 * to both client and log.
 */
#include "JobFailure.h"

#include <Errors.h>

bool fail_job(pappl_job_t* job, status_t status, const char* message)
{
    const bool document = status == B_BAD_DATA || status == B_BAD_TYPE;
    papplJobSetReasons(
        job, document ? PAPPL_JREASON_DOCUMENT_FORMAT_ERROR : PAPPL_JREASON_ABORTED_BY_SYSTEM,
        PAPPL_JREASON_NONE);
    papplJobSetMessage(job, "%s", message);
    papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "%s", message);
    return false;
}
