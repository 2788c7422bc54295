#pragma once

#include <pappl/pappl.h>

class DeviceStream;
class JobWriter;

// The end of a job's output, before PAPPL may call the job completed: the further copies,
// each counted in "job-impressions-completed" as it is sent, then the last bytes, which must
// reach the device. Returns the callbacks' word: false when the job failed, with the reason
// set; true when everything reached the device or the job was canceled.
bool complete_job(pappl_job_t* job, JobWriter& output, DeviceStream& device);
