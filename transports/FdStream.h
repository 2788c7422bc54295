#pragma once

#include <chrono>

#include <DataIO.h>

#include "TransportTarget.h"

class StallTimer;

// How bytes reach the descriptor: write(2) to a file, a port or a pipe, or send(2) to a
// connection, which ends with the peer's close.
enum class FdKind { kFile, kSocket };

// The output stream of a transport, over a non-blocking descriptor it owns. Bytes are
// gathered and written in full when the buffer fills and on Flush; a printer that takes no
// data for the stall limit (StallTimer) fails the stream, and a reader that went away is an
// error, never a SIGPIPE. The first failure sticks: it is reported once through the target,
// and every later call returns it.
class FdStream : public BDataIO
{
public:
    FdStream(int fd, FdKind kind, TransportTarget target, std::chrono::milliseconds stall_limit);
    ~FdStream() override; // closes
    FdStream(const FdStream&) = delete;
    FdStream& operator=(const FdStream&) = delete;

    // The number of bytes taken, which is all of them, or the sticky error.
    ssize_t Write(const void* buffer, size_t size) override;
    status_t Flush();
    // Ends the job: flushes, ends a connection (EndConnection) and closes the descriptor.
    // The first error of the stream's life.
    status_t Close();

private:
    static constexpr size_t kBufferSize = 64 * 1024;

    status_t WriteAll(const char* data, size_t size);
    ssize_t WriteSome(const char* data, size_t size);
    status_t WaitUntilWritable(const StallTimer& timer);
    // Shuts down the sending side and waits, within the stall limit, until the peer has
    // acknowledged every byte and closed, so that a peer that reset the connection or
    // closed it early fails the job. A peer that took every byte but keeps the connection
    // open is given a short while to close.
    status_t EndConnection();
    // Waits a moment for the peer's close, reading what it sends; an error when the
    // connection broke.
    status_t WaitForClose(const StallTimer& stall, bool* peer_closed);
    status_t CheckConnectionError();
    status_t Fail(status_t status, const std::string& what);
    status_t FailWithErrno(const std::string& what, int error);

    int fFd;
    FdKind fKind;
    TransportTarget fTarget;
    std::chrono::milliseconds fStallLimit;
    status_t fStatus = B_OK;
    size_t fUsed = 0;
    char fBuffer[kBufferSize];
};
