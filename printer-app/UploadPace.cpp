#include "UploadPace.h"

#include <chrono>
#include <poll.h>

namespace
{

using Clock = std::chrono::steady_clock;

constexpr std::chrono::seconds kGrace{30};
constexpr double kSecondsPerByte = 1.0 / 1024;

// The body the calling thread reads: a client's thread reads one connection's requests in
// turn, a job's thread the raster of its one job.
struct Body {
    http_t* http = nullptr;
    Clock::duration waited{};
    size_t received = 0;
    // Once the client has fallen behind, every later read of the connection fails too.
    bool cut = false;
};

thread_local Body tBody;

Clock::duration Allowed(const Body& body)
{
    return kGrace + std::chrono::duration_cast<Clock::duration>(
                        std::chrono::duration<double>(double(body.received) * kSecondsPerByte));
}

} // namespace

bool UploadPace::WaitForBytes(http_t* http)
{
    if (tBody.http != http)
        tBody = {http, {}, 0, false};
    if (tBody.cut)
        return false;
    // Nothing is left to wait for at the body's end, where the read returns 0 at once.
    if (httpGetReady(http) > 0 || httpGetRemaining(http) == 0)
        return true;
    const int descriptor = httpGetFd(http);
    while (tBody.waited < Allowed(tBody)) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(Allowed(tBody) - tBody.waited);
        pollfd ready{descriptor, POLLIN, 0};
        const Clock::time_point start = Clock::now();
        const int result = poll(&ready, 1, int(left.count()));
        tBody.waited += Clock::now() - start;
        if (result != 0)
            return true;
    }
    tBody.cut = true;
    return false;
}

void UploadPace::Note(http_t* http, ssize_t bytes)
{
    if (bytes == 0 && !tBody.cut)
        tBody = {};
    else if (bytes > 0 && tBody.http == http)
        tBody.received += size_t(bytes);
}
