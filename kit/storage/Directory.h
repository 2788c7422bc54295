/*
 * Declares a node that is also a directory, with a listing position that GetNextEntry advances and
 * Rewind resets.
 */
#pragma once

#include <Node.h>

class BEntry;

class BDirectory : public BNode
{
public:
    BDirectory();
    explicit BDirectory(const char* path);
    explicit BDirectory(const node_ref* ref);
    ~BDirectory() override;

    status_t SetTo(const char* path);
    status_t SetTo(const node_ref* ref);
    status_t SetTo(const BEntry* entry);
    // Entries in directory order, without "." and ".."; B_ENTRY_NOT_FOUND after the last.
    status_t GetNextEntry(BEntry* entry, bool traverse = false);
    status_t Rewind();
    int32 CountEntries();
    status_t CreateDirectory(const char* path, BDirectory* dir);
    status_t GetEntry(BEntry* entry) const;

private:
    void CloseListing();

    // A DIR*, held as void* so that this header needs no dirent.h; owned, and released by
    // CloseListing.
    void* fDir = nullptr;
};

status_t create_directory(const char* path, mode_t mode);
