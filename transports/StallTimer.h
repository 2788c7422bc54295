#pragma once

#include <chrono>
#include <string>

#include <SupportDefs.h>

// How long a transport waits for a printer that takes no data before it gives up on the job.
// A printer may pause for a long time (out of paper, a jam, a cover open), so the limit is
// generous; $STIPPLE_TRANSPORT_TIMEOUT sets it in seconds. The timer runs from its start or
// from the last time the printer took data.
class StallTimer
{
public:
    static constexpr const char* kVariable = "STIPPLE_TRANSPORT_TIMEOUT";
    static constexpr std::chrono::seconds kDefaultLimit{600};

    // The limit from the environment, or B_BAD_VALUE with the reason for a value that is
    // not a positive number of seconds.
    static status_t ReadLimit(std::chrono::milliseconds* limit, std::string* reason);
    // The limit as people read it: "600 s".
    static std::string Describe(std::chrono::milliseconds limit);

    explicit StallTimer(std::chrono::milliseconds limit);

    void Restart();
    bool Expired() const;
    // Milliseconds left, at most cap, for poll(2).
    int RemainingMilliseconds(std::chrono::milliseconds cap = std::chrono::hours(1)) const;

private:
    std::chrono::milliseconds fLimit;
    std::chrono::steady_clock::time_point fDeadline;
};
