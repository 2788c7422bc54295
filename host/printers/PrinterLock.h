#pragma once

#include <string>

#include <SupportDefs.h>

// The right to print on one printer, held for a job: jobs on the same printer take turns,
// so that their bytes never mix, and jobs on different printers do not wait for each
// other. The lock is a flock(2) on the printer's spool directory, which the system drops
// however the process ends.
class PrinterLock
{
public:
    PrinterLock() = default;
    ~PrinterLock();
    PrinterLock(const PrinterLock&) = delete;
    PrinterLock& operator=(const PrinterLock&) = delete;

    // Takes the lock on the directory, waiting for the job that holds it; says on standard
    // error that it waits, naming the printer.
    status_t Acquire(const std::string& directory, const std::string& printer_name);

private:
    int fFd = -1;
};
