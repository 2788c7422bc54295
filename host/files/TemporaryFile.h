#pragma once

#include <chrono>
#include <string>

#include <SupportDefs.h>

// A file of the host's own that is written whole before anything takes it: made under a
// unique name, and removed when the object goes or the
// process is interrupted (InterruptCleanup), unless it was renamed to its final name first.
// While the object lives the file is locked (flock), so a file of a process that died is told
// from one still being written or printed (IsAbandoned).
class TemporaryFile
{
public:
    // The file is made under prefix followed by six characters of its own.
    explicit TemporaryFile(const std::string& prefix);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // B_OK, or the error that kept the file from being made.
    status_t InitCheck() const { return fStatus; }
    const std::string& Path() const { return fPath; }

    // Puts the file in place of path, in one step; afterwards it is no longer removed.
    status_t RenameTo(const std::string& path);

    // Whether a file name is one a TemporaryFile of that prefix makes.
    static bool IsNameOf(const std::string& name, const std::string& prefix);
    // Whether the file name in the directory is a temporary file whose maker is gone: not
    // locked, and older than the moment between making a file and locking it.
    static bool IsAbandoned(int directory, const char* name);

private:
    void Remove();

    std::string fPath;
    int fFd = -1;
    status_t fStatus = B_OK;
};
