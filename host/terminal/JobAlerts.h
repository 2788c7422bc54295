#pragma once

#include <mutex>
#include <string>

#include <AlertSink.h>

// Keeps the lines the driver's alerts and the transports report while it lives, from any
// thread, to be reported with the job: the alerts answer themselves, and a failed job's
// alerts are its reason.
class JobAlerts : public AlertSink
{
public:
    JobAlerts();
    ~JobAlerts() override;
    JobAlerts(const JobAlerts&) = delete;
    JobAlerts& operator=(const JobAlerts&) = delete;

    void Take(const char* line) override;
    // The lines so far, each ended by a newline: those of the first 64 KiB.
    std::string Text() const;

private:
    mutable std::mutex fLock;
    std::string fText;
    AlertSink* fPrevious;
};
