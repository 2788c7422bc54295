#pragma once

#include <pappl/pappl.h>

#include <SupportDefs.h>

// Ends a job's processing with a reason a client sees in "job-state-reasons" and a message
// in "job-state-message": document-format-error for a document that cannot be printed,
// aborted-by-system when memory or the device failed. Returns false, the callbacks' word
// for a failed job.
bool fail_job(pappl_job_t* job, status_t status, const char* message);
