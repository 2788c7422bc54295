#include "JobThreads.h"

#include <pthread.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "RasterJob.h"

namespace
{

enum class Run {
    NotStarted,
    Started,
};

struct Entry {
    pappl_printer_t* printer;
    JobThreads::Origin origin;
    Run run;
    // Tells a job from a later one made at the same address.
    uint64_t serial;
};

// The registered jobs, each printer's lock for its running job, and the serial of the next
// registration; all under sLock, which is only ever held briefly.
std::mutex sLock;
std::map<pappl_job_t*, Entry> sJobs;
std::map<pappl_printer_t*, std::unique_ptr<std::mutex>> sPrinterLocks;
uint64_t sNextSerial = 1;

struct Launch {
    JobThreads::Routine routine;
    pappl_job_t* job;
    JobThreads::Origin origin;
    uint64_t serial;
    std::mutex* printerLock;
};

std::mutex* PrinterLock(pappl_printer_t* printer)
{
    std::unique_ptr<std::mutex>& lock = sPrinterLocks[printer];
    if (lock == nullptr)
        lock = std::make_unique<std::mutex>();
    return lock.get();
}

// A job that is pending again once its thread ends (its device could not be opened, say)
// may be started again.
void Finished(pappl_job_t* job, uint64_t serial)
{
    const ipp_jstate_t state = papplJobGetState(job);
    if (state != IPP_JSTATE_PENDING && state != IPP_JSTATE_HELD)
        return;
    std::lock_guard guard(sLock);
    auto found = sJobs.find(job);
    if (found != sJobs.end() && found->second.serial == serial)
        found->second.run = Run::NotStarted;
}

// A raster document a client sends is printed by the client's thread as it reads it, yet
// PAPPL starts a job thread for it all the same, which may find it still pending: running it
// there too aborts the job or deadlocks the two threads. Such a job's threads end at once, and
// it stays started, so that its later threads do too. A raster job restored from the state
// has no client to print it: its thread takes it, and ends it with its reason.
bool IsStreamedRaster(const Launch& launch)
{
    return launch.origin == JobThreads::Origin::kSubmitted &&
           RasterJob::IsRasterDocument(launch.job);
}

void* RunJob(void* data)
{
    const std::unique_ptr<Launch> launch(static_cast<Launch*>(data));
    if (IsStreamedRaster(*launch))
        return nullptr;
    void* result = nullptr;
    {
        std::lock_guard printerGuard(*launch->printerLock);
        if (papplJobGetState(launch->job) == IPP_JSTATE_PENDING)
            result = launch->routine(launch->job);
    }
    Finished(launch->job, launch->serial);
    return result;
}

void* EndAtOnce(void*)
{
    return nullptr;
}

} // namespace

void JobThreads::Register(pappl_printer_t* printer, pappl_job_t* job, Origin origin)
{
    std::lock_guard guard(sLock);
    sJobs[job] = Entry{printer, origin, Run::NotStarted, sNextSerial++};
}

void JobThreads::RegisterRestored(pappl_system_t* system)
{
    papplSystemIteratePrinters(
        system,
        [](pappl_printer_t* printer, void*) {
            papplPrinterIterateActiveJobs(
                printer,
                [](pappl_job_t* job, void* data) {
                    Register(static_cast<pappl_printer_t*>(data), job, Origin::kRestored);
                },
                printer, 1, 0);
        },
        nullptr);
}

void JobThreads::Event(pappl_printer_t* printer, pappl_job_t* job, pappl_event_t event)
{
    if (job != nullptr && (event & PAPPL_EVENT_JOB_CREATED)) {
        Register(printer, job, Origin::kSubmitted);
        return;
    }
    std::lock_guard guard(sLock);
    // An ended job's later threads find it ended and return.
    if (job != nullptr && (event & PAPPL_EVENT_JOB_COMPLETED))
        sJobs.erase(job);
    if (printer != nullptr && (event & PAPPL_EVENT_PRINTER_DELETED)) {
        std::erase_if(sJobs,
                      [printer](const auto& item) { return item.second.printer == printer; });
    }
}

int JobThreads::Start(Create create, pthread_t* thread, const pthread_attr_t* attributes,
                      Routine routine, void* argument)
{
    std::unique_lock guard(sLock);
    auto found = sJobs.find(static_cast<pappl_job_t*>(argument));
    if (found == sJobs.end()) {
        guard.unlock();
        return create(thread, attributes, routine, argument);
    }
    if (found->second.run == Run::Started) {
        guard.unlock();
        return create(thread, attributes, EndAtOnce, nullptr);
    }
    auto launch =
        std::make_unique<Launch>(Launch{routine, found->first, found->second.origin,
                                        found->second.serial, PrinterLock(found->second.printer)});
    found->second.run = Run::Started;
    guard.unlock();
    const int error = create(thread, attributes, RunJob, launch.get());
    if (error == 0) {
        launch.release();
        return 0;
    }
    guard.lock();
    found = sJobs.find(launch->job);
    if (found != sJobs.end() && found->second.serial == launch->serial)
        found->second.run = Run::NotStarted;
    return error;
}
