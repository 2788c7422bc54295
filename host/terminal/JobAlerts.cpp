#include "JobAlerts.h"

#include <cstring>

namespace
{

constexpr size_t kMaxBytes = 64 * 1024;

} // namespace

JobAlerts::JobAlerts() : fPrevious(set_alert_sink(this)) {}

JobAlerts::~JobAlerts()
{
    set_alert_sink(fPrevious);
}

void JobAlerts::Take(const char* line)
{
    std::lock_guard lock(fLock);
    // A driver that alerts without end fills no memory: the first lines say what went wrong.
    if (fText.size() + strlen(line) + 1 > kMaxBytes)
        return;
    fText.append(line);
    fText += '\n';
}

std::string JobAlerts::Text() const
{
    std::lock_guard lock(fLock);
    return fText;
}
