/*
 * Counts the processor cores the calling thread may run on, and estimates how many are idle from
 * the system's number of runnable threads.
 */
#include <OS.h>

#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <thread>

int32 count_available_cores()
{
    cpu_set_t cores;
    if (sched_getaffinity(0, sizeof(cores), &cores) == 0)
        return std::max(1, CPU_COUNT(&cores));
    return int32(std::max(1u, std::thread::hardware_concurrency()));
}

int32 count_idle_cores()
{
    const int32 cores = count_available_cores();
    // The fourth field of /proc/loadavg is "runnable/total", this thread among the
    // runnable ones.
    std::FILE* file = std::fopen("/proc/loadavg", "r");
    if (file == nullptr)
        return cores;
    int runnable = 0;
    const bool read = std::fscanf(file, "%*s %*s %*s %d/", &runnable) == 1;
    std::fclose(file);
    if (!read)
        return cores;
    // With 8 cores and 4 runnable threads, 3 besides this one are busy, which leaves 5.
    return std::clamp(cores - (runnable - 1), 1, cores);
}
