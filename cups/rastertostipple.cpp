// rastertostipple: the CUPS filter of the Stipple PPDs. CUPS runs it as
//
//     rastertostipple JOB USER TITLE COPIES OPTIONS [FILE]
//
// with CUPS raster on standard input (or in FILE) and the printer's backend on standard
// output. Progress and errors go to standard error as CUPS's PAGE:, INFO: and ERROR: lines.
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <unistd.h>

#include <cups/cups.h>

#include <DataIO.h>

#include "catalog/PrintChoices.h"
#include "cups/PpdInks.h"
#include "cups/RasterFilter.h"

namespace
{

std::atomic<bool> gCancelled{false};

void cancel_job(int)
{
    gCancelled = true;
}

// The raster, from a descriptor. SIGTERM may reach any of the filter's threads, so a read
// waits in short polls and gives up as soon as the job is cancelled.
class RasterInput : public BDataIO
{
public:
    explicit RasterInput(int fd) : fFd(fd) {}

    ssize_t Read(void* buffer, size_t size) override
    {
        for (;;) {
            if (gCancelled)
                return B_CANCELED;
            pollfd input = {fFd, POLLIN, 0};
            const int ready = poll(&input, 1, kCancelCheckMilliseconds);
            if (ready == 0 || (ready < 0 && errno == EINTR))
                continue;
            const ssize_t count = read(fFd, buffer, size);
            if (count >= 0)
                return count;
            if (errno != EINTR && errno != EAGAIN)
                return status_from_errno(errno);
        }
    }

private:
    static constexpr int kCancelCheckMilliseconds = 100;

    int fFd;
};

// The backend's end of the job: every page is handed over whole, in one write.
class BackendOutput : public BDataIO
{
public:
    ssize_t Write(const void* buffer, size_t size) override
    {
        const auto* data = static_cast<const char*>(buffer);
        size_t done = 0;
        while (done < size) {
            const ssize_t count = write(STDOUT_FILENO, data + done, size - done);
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                return count < 0 ? status_from_errno(errno) : B_IO_ERROR;
            done += size_t(count);
        }
        return ssize_t(done);
    }
};

void catch_signals()
{
    struct sigaction action = {};
    action.sa_handler = cancel_job;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    // A backend that goes away is an error to report, not a reason to die silently.
    signal(SIGPIPE, SIG_IGN);
}

// The job's options the filter reads: collation, the resolution, the medium, the quality and
// the cartridge.
void read_options(const char* optionText, FilterJob* job)
{
    cups_option_t* options = nullptr;
    const int count = cupsParseOptions(optionText, 0, &options);
    Collation collation = Collation::kUncollated;
    const char* collate = cupsGetOption("collate", count, options);
    const char* handling = cupsGetOption("multiple-document-handling", count, options);
    // CUPS passes a bare "collate" for collate=true.
    if ((collate != nullptr && strcasecmp(collate, "false") != 0) ||
        (handling != nullptr && strcmp(handling, "separate-documents-collated-copies") == 0))
        collation = Collation::kCollated;
    job->collation = collation;
    const char* media = cupsGetOption("MediaType", count, options);
    const char* quality = cupsGetOption("cupsPrintQuality", count, options);
    // The PPD's Resolution choice, "180dpi", "360dpi" or "720x360dpi": the raster comes at it.
    const char* resolution = cupsGetOption("Resolution", count, options);
    const std::string name = resolution != nullptr ? resolution : "";
    const PrintResolution* chosen = name.size() > 3 && name.ends_with("dpi")
                                        ? find_print_resolution(name.substr(0, name.size() - 3))
                                        : nullptr;
    if (chosen != nullptr) {
        job->xres = chosen->xres;
        job->yres = chosen->yres;
    }
    job->mediaType = media != nullptr ? media : "";
    job->quality = quality != nullptr ? quality : "";
    const char* cartridge = cupsGetOption("Cartridge", count, options);
    job->cartridge = cartridge != nullptr ? cartridge : "";
    cupsFreeOptions(count, options);
}

// When a job is cancelled the filter before this one may die first, which looks like a
// raster cut short: the scheduler's SIGTERM is given a moment to arrive before the failure
// is reported as the job's reason.
bool awaited_cancellation()
{
    for (int i = 0; i < 20 && !gCancelled; i++)
        usleep(10 * 1000);
    return gCancelled;
}

int run(int input, const FilterJob& job)
{
    RasterInput raster(input);
    BackendOutput output;
    RasterFilter filter(&raster, &output, job);
    status_t status;
    while ((status = filter.PrintNextPage()) == B_OK)
        std::fprintf(stderr, "PAGE: %d %d\n", filter.Pages(), filter.SheetsOfLastPage());
    if (status == RasterReader::kNoMorePages)
        status = filter.Finish();
    if (status != B_OK && status != B_CANCELED && awaited_cancellation())
        status = B_CANCELED;
    if (status == B_CANCELED) {
        std::fprintf(stderr, "INFO: Job cancelled after %d pages\n", filter.Pages());
        return 0;
    }
    if (status != B_OK) {
        std::fprintf(stderr, "ERROR: %s\n", filter.Problem().c_str());
        return 1;
    }
    // A page selection that takes no page of the document reaches the filter as a raster of
    // no pages: the job has nothing to print, which is no failure.
    if (filter.Pages() == 0) {
        std::fprintf(stderr, "INFO: Nothing to print: the job selects no pages\n");
        return 0;
    }
    for (int copy = 0; copy < filter.CopiesReplayed(); copy++) {
        for (int page = 1; page <= filter.Pages(); page++)
            std::fprintf(stderr, "PAGE: %d 1\n", page);
    }
    std::fprintf(stderr, "INFO: Printed %d pages\n", filter.Pages());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 6 && argc != 7) {
        std::fprintf(stderr, "Usage: %s job user title copies options [file]\n", argv[0]);
        return 1;
    }
    catch_signals();
    int input = STDIN_FILENO;
    if (argc == 7 && (input = open(argv[6], O_RDONLY | O_CLOEXEC)) < 0) {
        std::fprintf(stderr, "ERROR: Cannot open %s: %s\n", argv[6], std::strerror(errno));
        return 1;
    }
    FilterJob job;
    job.copies = std::atoi(argv[4]);
    read_options(argv[5], &job);
    // CUPS names the queue's PPD; the model's colour inks and media are in it.
    if (const char* ppd = std::getenv("PPD"); ppd != nullptr) {
        job.inks = read_ppd_inks(ppd);
        if (std::string problem; read_ppd_media(ppd, &job.media, &problem) != B_OK) {
            std::fprintf(stderr, "ERROR: %s\n", problem.c_str());
            return 1;
        }
    }
    job.cancelled = &gCancelled;
    return run(input, job);
}
