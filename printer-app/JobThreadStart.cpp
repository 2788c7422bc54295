// The program's own pthread_create stands in front of the C library's (or a sanitizer's),
// for PAPPL as for every caller in the process, so that JobThreads sees each thread PAPPL
// starts for a job.
#include <dlfcn.h>
#include <pthread.h>

#include <cerrno>

#include "JobThreads.h"

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes,
                              void* (*routine)(void*), void* argument)
{
    static const auto create =
        reinterpret_cast<JobThreads::Create>(dlsym(RTLD_NEXT, "pthread_create"));
    if (create == nullptr)
        return EAGAIN;
    return JobThreads::Start(create, thread, attributes, routine, argument);
}
