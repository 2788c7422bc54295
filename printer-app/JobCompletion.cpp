/*
 * Sends what is left of a job, first the writer's further copies and then the device's last bytes,
 * and turns a failure of either step into its own message.
 */
#include "JobCompletion.h"

#include "DeviceStream.h"
#include "JobFailure.h"
#include "pipeline/JobWriter.h"

bool complete_job(pappl_job_t* job, JobWriter& output, DeviceStream& device)
{
    // The impressions of the first copy are counted as its pages are printed.
    const status_t status =
        output.Finish([job] { return papplJobIsCanceled(job); },
                      [job, &output] { papplJobSetImpressionsCompleted(job, output.PagesSent()); });
    // A cancel is no failure: no reason is set, and the flush is skipped.
    if (status == B_CANCELED)
        return true;
    if (status != B_OK)
        return fail_job(job, status, "The copies could not be sent to the printer.");
    if (device.Flush() != B_OK)
        return fail_job(job, B_IO_ERROR, "The end of the job could not be sent to the printer.");
    return true;
}
