/*
 * Reads the stall limit from the environment and measures it against a deadline on the steady
 * clock, which changes of the system time do not move. Restart sets the deadline a full limit
 * ahead; the other calls only compare it with the present.
 */
#include "StallTimer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <Errors.h>

namespace
{

// A day: more than any pause of a printer, and far from overflowing the clock.
constexpr double kLongestLimitSeconds = 86400;

} // namespace

status_t StallTimer::ReadLimit(std::chrono::milliseconds* limit, std::string* reason)
{
    *limit = kDefaultLimit;
    const char* text = std::getenv(kVariable);
    if (text == nullptr || text[0] == '\0')
        return B_OK;
    char* end = nullptr;
    double seconds = std::strtod(text, &end);
    // Text left over, as in "5s", is refused, and so are "nan" and "inf", which strtod does parse.
    if (*end != '\0' || !std::isfinite(seconds) || seconds <= 0 || seconds > kLongestLimitSeconds) {
        *reason = std::string(kVariable) + "=" + text +
                  " is not a number of seconds above 0 and at most a day";
        return B_BAD_VALUE;
    }
    *limit = std::max(std::chrono::milliseconds(1),
                      std::chrono::milliseconds(std::llround(seconds * 1000)));
    return B_OK;
}

std::string StallTimer::Describe(std::chrono::milliseconds limit)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g s", double(limit.count()) / 1000);
    return text;
}

StallTimer::StallTimer(std::chrono::milliseconds limit) : fLimit(limit)
{
    Restart();
}

void StallTimer::Restart()
{
    fDeadline = std::chrono::steady_clock::now() + fLimit;
}

bool StallTimer::Expired() const
{
    return std::chrono::steady_clock::now() >= fDeadline;
}

int StallTimer::RemainingMilliseconds(std::chrono::milliseconds cap) const
{
    // Rounded up: with 0.3 ms left, a timeout of 0 would make poll(2) return at once and its
    // caller spin until the deadline.
    auto left =
        std::chrono::ceil<std::chrono::milliseconds>(fDeadline - std::chrono::steady_clock::now());
    // A deadline in the past gives 0, because poll(2) takes a negative timeout as endless.
    return int(std::clamp(left, std::chrono::milliseconds(0), cap).count());
}
