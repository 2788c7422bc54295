#pragma once

#include <DataIO.h>

// How bytes reach the descriptor: write(2), or send(2) so that a peer that went away gives
// an error instead of a SIGPIPE in the print server.
enum class FdKind { kFile, kSocket };

// The output stream of a transport, over a descriptor it owns. Bytes are gathered and
// written in full (retrying interrupted writes) when the buffer fills and on Flush. The
// first failure sticks: every later Write returns it.
class FdStream : public BDataIO
{
public:
    FdStream(int fd, FdKind kind);
    ~FdStream() override; // closes, flushing first
    FdStream(const FdStream&) = delete;
    FdStream& operator=(const FdStream&) = delete;

    // The number of bytes taken, which is all of them, or the sticky error.
    ssize_t Write(const void* buffer, size_t size) override;
    status_t Flush();
    // Flushes and closes the descriptor; the first error of the stream's life.
    status_t Close();

private:
    static constexpr size_t kBufferSize = 64 * 1024;

    status_t WriteAll(const char* data, size_t size);

    int fd;
    FdKind kind;
    status_t status = B_OK;
    size_t used = 0;
    char buffer[kBufferSize];
};
