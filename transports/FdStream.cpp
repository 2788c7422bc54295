#include "FdStream.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <linux/sockios.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "StallTimer.h"

namespace
{

// How long a peer that acknowledged every byte may keep the connection before the job is
// done all the same, and how often the acknowledgements are looked at meanwhile.
constexpr std::chrono::seconds kCloseWait{10};
constexpr std::chrono::milliseconds kSampleInterval{20};
constexpr const char* kBrokenConnection = "the connection broke before the printer took the job";
// A port whose poll(2) says it is ready while it takes nothing is asked again this late.
constexpr long kBusyPortNanoseconds = 10'000'000;

void pause_briefly(long nanoseconds)
{
    timespec pause = {0, nanoseconds};
    nanosleep(&pause, nullptr);
}

// write(2) to a pipe whose reader went away raises SIGPIPE, which would end the print host.
// The signal is held back for this thread during the write, and one that the write raised
// is taken off again, so that the write just fails with EPIPE.
ssize_t write_without_sigpipe(int fd, const void* data, size_t size)
{
    sigset_t pipe_signal;
    sigset_t saved;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, &saved);
    sigset_t pending;
    sigpending(&pending);
    const bool was_pending = sigismember(&pending, SIGPIPE) == 1;
    ssize_t written = write(fd, data, size);
    const int error = errno;
    if (written < 0 && error == EPIPE && !was_pending) {
        timespec no_wait = {0, 0};
        sigtimedwait(&pipe_signal, nullptr, &no_wait);
    }
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    errno = error;
    return written;
}

// Bytes sent on the connection that the peer has not acknowledged yet.
int unacknowledged_bytes(int fd)
{
    int bytes = 0;
    return ioctl(fd, SIOCOUTQ, &bytes) == 0 ? bytes : 0;
}

std::string stall_text(std::chrono::milliseconds limit)
{
    return "timed out: the printer took no data for " + StallTimer::Describe(limit) + " (" +
           StallTimer::kVariable + " sets how long to wait)";
}

} // namespace

FdStream::FdStream(int fd, FdKind kind, TransportTarget target,
                   std::chrono::milliseconds stall_limit)
    : fFd(fd), fKind(kind), fTarget(std::move(target)), fStallLimit(stall_limit)
{
}

FdStream::~FdStream()
{
    Close();
}

ssize_t FdStream::Write(const void* data, size_t size)
{
    if (fStatus != B_OK)
        return fStatus;
    if (size > kBufferSize - fUsed && Flush() != B_OK)
        return fStatus;
    if (size >= kBufferSize) {
        if (WriteAll(static_cast<const char*>(data), size) != B_OK)
            return fStatus;
        return ssize_t(size);
    }
    std::memcpy(fBuffer + fUsed, data, size);
    fUsed += size;
    return ssize_t(size);
}

status_t FdStream::Flush()
{
    if (fStatus == B_OK && fUsed > 0)
        WriteAll(fBuffer, fUsed);
    fUsed = 0;
    return fStatus;
}

status_t FdStream::Close()
{
    if (fFd < 0)
        return fStatus;
    Flush();
    if (fKind == FdKind::kSocket && fStatus == B_OK)
        EndConnection();
    if (close(fFd) != 0 && fStatus == B_OK)
        FailWithErrno("cannot close", errno);
    fFd = -1;
    return fStatus;
}

status_t FdStream::WriteAll(const char* data, size_t size)
{
    StallTimer timer(fStallLimit);
    bool waited = false;
    while (size > 0) {
        ssize_t written = WriteSome(data, size);
        if (written > 0) {
            data += written;
            size -= size_t(written);
            timer.Restart();
            waited = false;
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return FailWithErrno("cannot write", errno);
        if (waited)
            pause_briefly(kBusyPortNanoseconds);
        if (WaitUntilWritable(timer) != B_OK)
            return fStatus;
        waited = true;
    }
    return B_OK;
}

ssize_t FdStream::WriteSome(const char* data, size_t size)
{
    if (fKind == FdKind::kSocket)
        return send(fFd, data, size, MSG_NOSIGNAL);
    return write_without_sigpipe(fFd, data, size);
}

status_t FdStream::WaitUntilWritable(const StallTimer& timer)
{
    for (;;) {
        if (timer.Expired())
            return Fail(B_TIMED_OUT, stall_text(fStallLimit));
        pollfd port = {fFd, POLLOUT, 0};
        int ready = poll(&port, 1, timer.RemainingMilliseconds());
        if (ready > 0)
            return B_OK;
        if (ready < 0 && errno != EINTR)
            return FailWithErrno("cannot wait for the printer", errno);
    }
}

status_t FdStream::EndConnection()
{
    if (shutdown(fFd, SHUT_WR) != 0) {
        int error = errno;
        if (CheckConnectionError() != B_OK)
            return fStatus;
        return FailWithErrno("cannot end the job", error);
    }
    StallTimer stall(fStallLimit);
    StallTimer close_wait(std::min<std::chrono::milliseconds>(kCloseWait, fStallLimit));
    int unacknowledged = unacknowledged_bytes(fFd);
    bool peer_closed = false;
    for (;;) {
        if (peer_closed)
            pause_briefly(long(std::chrono::nanoseconds(kSampleInterval).count()));
        else if (WaitForClose(stall, &peer_closed) != B_OK)
            return fStatus;
        int left = unacknowledged_bytes(fFd);
        if (left < unacknowledged)
            stall.Restart();
        unacknowledged = left;
        if (left > 0)
            close_wait.Restart();
        if (left == 0 && (peer_closed || close_wait.Expired()))
            return CheckConnectionError();
        if (stall.Expired())
            return Fail(B_TIMED_OUT, stall_text(fStallLimit));
    }
}

// What a printer sends back is not for us, and no sign that it takes the job; the end of it
// is its close.
status_t FdStream::WaitForClose(const StallTimer& stall, bool* peer_closed)
{
    pollfd connection = {fFd, POLLIN, 0};
    if (poll(&connection, 1, stall.RemainingMilliseconds(kSampleInterval)) <= 0)
        return B_OK;
    char discarded[4096];
    ssize_t received = recv(fFd, discarded, sizeof(discarded), MSG_DONTWAIT);
    if (received == 0)
        *peer_closed = true;
    else if (received < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)
        return FailWithErrno(kBrokenConnection, errno);
    return B_OK;
}

// A reset that came after the peer's close is kept as the socket's pending error.
status_t FdStream::CheckConnectionError()
{
    int error = 0;
    socklen_t length = sizeof(error);
    if (getsockopt(fFd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        return FailWithErrno("cannot ask for the state of the connection", errno);
    if (error != 0)
        return FailWithErrno(kBrokenConnection, error);
    return B_OK;
}

status_t FdStream::Fail(status_t status, const std::string& what)
{
    if (fStatus == B_OK) {
        fTarget.Fail(what);
        fStatus = status;
    }
    return fStatus;
}

status_t FdStream::FailWithErrno(const std::string& what, int error)
{
    if (fStatus == B_OK)
        fStatus = fTarget.FailWithErrno(what, error);
    return fStatus;
}
