#pragma once

#include <sys/stat.h>

#include <StorageDefs.h>

// Something in the file system that can be asked about itself.
class BStatable
{
public:
    virtual ~BStatable();
    virtual status_t GetStat(struct stat* st) const = 0;
    status_t GetNodeRef(node_ref* ref) const;
    bool IsDirectory() const;
    bool IsFile() const;

private:
    // The absolute path that a node reference handed out by GetNodeRef leads back to, so
    // that BDirectory can be opened from the reference later; null when there is none.
    virtual const char* RefPath() const;
};
