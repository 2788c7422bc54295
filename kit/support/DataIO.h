#pragma once

#include <sys/types.h>

#include <SupportDefs.h>

// A stream of bytes. Read and Write return the number of bytes moved or a negative error.
class BDataIO
{
public:
    virtual ~BDataIO();
    virtual ssize_t Read(void* buffer, size_t size);
    virtual ssize_t Write(const void* buffer, size_t size);

    // Loops over Read/Write until all bytes moved; B_OK, or an error (B_IO_ERROR on a
    // short transfer).
    status_t ReadExactly(void* buffer, size_t size);
    status_t WriteExactly(const void* buffer, size_t size);
};

// A stream with a position. Seek modes: 0 absolute, 1 from the current position, 2 from the
// end. Seek returns the new position or a negative error.
class BPositionIO : public BDataIO
{
public:
    ssize_t Read(void* buffer, size_t size) override;
    ssize_t Write(const void* buffer, size_t size) override;

    virtual ssize_t ReadAt(off_t position, void* buffer, size_t size) = 0;
    virtual ssize_t WriteAt(off_t position, const void* buffer, size_t size) = 0;
    virtual off_t Seek(off_t position, uint32 seekMode) = 0;
    virtual off_t Position() const = 0;
    virtual status_t SetSize(off_t size);
    virtual status_t GetSize(off_t* size) const;
};

// A growable buffer in memory that the stream owns.
class BMallocIO : public BPositionIO
{
public:
    BMallocIO();
    ~BMallocIO() override;
    BMallocIO(const BMallocIO&) = delete;
    BMallocIO& operator=(const BMallocIO&) = delete;

    ssize_t ReadAt(off_t position, void* buffer, size_t size) override;
    ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;
    off_t Seek(off_t position, uint32 seekMode) override;
    off_t Position() const override;
    status_t SetSize(off_t size) override;
    status_t GetSize(off_t* size) const override;

    const void* Buffer() const { return fData; }
    size_t BufferLength() const { return fLength; }

private:
    status_t Reserve(size_t capacity);

    char* fData = nullptr;
    size_t fLength = 0;
    size_t fCapacity = 0;
    off_t fPosition = 0;
};

// A stream over a caller's fixed buffer, read-only or writable; it never grows.
class BMemoryIO : public BPositionIO
{
public:
    BMemoryIO(void* data, size_t length);
    BMemoryIO(const void* data, size_t length);

    ssize_t ReadAt(off_t position, void* buffer, size_t size) override;
    ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;
    off_t Seek(off_t position, uint32 seekMode) override;
    off_t Position() const override;
    status_t SetSize(off_t size) override;
    status_t GetSize(off_t* size) const override;

private:
    char* fData;
    size_t fLength;
    size_t fCapacity;
    off_t fPosition = 0;
    bool fReadOnly;
};
