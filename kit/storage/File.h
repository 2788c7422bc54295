/*
 * Declares a file that is both a node, with attributes and stat data, and a stream that can be
 * passed wherever a BPositionIO is wanted.
 */
#pragma once

#include <DataIO.h>
#include <Node.h>

class BEntry;

class BFile : public BNode, public BPositionIO
{
public:
    BFile();
    BFile(const char* path, uint32 openMode);
    BFile(const BEntry* entry, uint32 openMode);
    ~BFile() override;

    status_t SetTo(const char* path, uint32 openMode);
    status_t SetTo(const BEntry* entry, uint32 openMode);
    bool IsReadable() const;
    bool IsWritable() const;

    ssize_t Read(void* buffer, size_t size) override;
    ssize_t Write(const void* buffer, size_t size) override;
    ssize_t ReadAt(off_t position, void* buffer, size_t size) override;
    ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;
    off_t Seek(off_t position, uint32 seekMode) override;
    off_t Position() const override;
    status_t SetSize(off_t size) override;
    status_t GetSize(off_t* size) const override;

private:
    /* The openMode of the last successful SetTo, 0 otherwise. It has meaning only while fStatus is
       B_OK. */
    uint32 fMode = 0;
};
