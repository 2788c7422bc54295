#include "StandardErrorRedirect.h"

#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>

namespace
{

constexpr size_t kMaxCapturedBytes = 64 * 1024;

// Standard error belongs to the whole process: while one redirect holds it, another, on
// any thread, leaves it as it is, and what is written goes to the first.
std::mutex sLock;
bool sTaken = false;

} // namespace

StandardErrorRedirect::StandardErrorRedirect()
{
    std::lock_guard lock(sLock);
    if (sTaken)
        return;
    fflush(stderr);
    // A file in memory rather than a pipe: nothing blocks however much is written.
    fCapture = memfd_create("stipple-stderr", MFD_CLOEXEC);
    if (fCapture < 0)
        return;
    fSaved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (fSaved < 0 || dup2(fCapture, STDERR_FILENO) < 0) {
        close(fCapture);
        fCapture = -1;
        return;
    }
    sTaken = true;
}

StandardErrorRedirect::~StandardErrorRedirect()
{
    Release();
}

std::string StandardErrorRedirect::Release()
{
    std::lock_guard lock(sLock);
    if (fCapture < 0)
        return "";
    sTaken = false;
    fflush(stderr);
    dup2(fSaved, STDERR_FILENO);
    close(fSaved);
    std::string text(kMaxCapturedBytes, '\0');
    ssize_t length = pread(fCapture, text.data(), text.size(), 0);
    text.resize(length > 0 ? size_t(length) : 0);
    close(fCapture);
    fCapture = -1;
    fSaved = -1;
    return text;
}
