#include "FdStream.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

FdStream::FdStream(int fd, FdKind kind) : fd(fd), kind(kind) {}

FdStream::~FdStream()
{
    Close();
}

ssize_t FdStream::Write(const void* data, size_t size)
{
    if (status != B_OK)
        return status;
    if (size > kBufferSize - used && Flush() != B_OK)
        return status;
    if (size >= kBufferSize) {
        if (WriteAll(static_cast<const char*>(data), size) != B_OK)
            return status;
        return ssize_t(size);
    }
    std::memcpy(buffer + used, data, size);
    used += size;
    return ssize_t(size);
}

status_t FdStream::Flush()
{
    if (status == B_OK && used > 0)
        WriteAll(buffer, used);
    used = 0;
    return status;
}

status_t FdStream::Close()
{
    if (fd < 0)
        return status;
    Flush();
    if (close(fd) != 0 && status == B_OK)
        status = status_from_errno(errno);
    fd = -1;
    return status;
}

status_t FdStream::WriteAll(const char* data, size_t size)
{
    while (size > 0) {
        ssize_t written =
            kind == FdKind::kSocket ? send(fd, data, size, MSG_NOSIGNAL) : write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            status = written < 0 ? status_from_errno(errno) : B_IO_ERROR;
            return status;
        }
        data += written;
        size -= size_t(written);
    }
    return B_OK;
}
