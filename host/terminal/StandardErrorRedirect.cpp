/*
 * Points the process's standard error at an in-memory file until Release, or the destructor,
 * restores it and hands back the start of what was written.
 */
#include "StandardErrorRedirect.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace
{

constexpr size_t kMaxCapturedBytes = 64 * 1024;

} // namespace

StandardErrorRedirect::StandardErrorRedirect()
{
    // Text still buffered belongs to the old destination, so it must leave before the descriptor
    // changes.
    fflush(stderr);
    // A file in memory rather than a pipe: nothing blocks however much is written.
    fCapture = memfd_create("stipple-stderr", MFD_CLOEXEC);
    if (fCapture < 0)
        return;
    fSaved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (fSaved < 0 || dup2(fCapture, STDERR_FILENO) < 0) {
        close(fCapture);
        // A negative fCapture marks the redirect as inactive, which makes Release return an empty
        // text.
        fCapture = -1;
    }
}

StandardErrorRedirect::~StandardErrorRedirect()
{
    Release();
}

std::string StandardErrorRedirect::Release()
{
    if (fCapture < 0)
        return "";
    fflush(stderr);
    dup2(fSaved, STDERR_FILENO);
    close(fSaved);
    std::string text(kMaxCapturedBytes, '\0');
    // Descriptor 2 shares its file offset with fCapture, so a plain read would start after the
    // last write; pread starts at 0.
    ssize_t length = pread(fCapture, text.data(), text.size(), 0);
    text.resize(length > 0 ? size_t(length) : 0);
    close(fCapture);
    fCapture = -1;
    fSaved = -1;
    return text;
}
