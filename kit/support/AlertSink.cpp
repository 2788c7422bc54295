#include "AlertSink.h"

#include <cstdio>
#include <mutex>

namespace
{

// Held while a line is handed over, so that a sink being replaced is not called after.
std::mutex sLock;
AlertSink* sSink = nullptr;

} // namespace

AlertSink* set_alert_sink(AlertSink* sink)
{
    std::lock_guard lock(sLock);
    AlertSink* previous = sSink;
    sSink = sink;
    return previous;
}

void report_alert(const char* line)
{
    std::lock_guard lock(sLock);
    if (sSink != nullptr)
        sSink->Take(line);
    else
        fprintf(stderr, "%s\n", line);
}
