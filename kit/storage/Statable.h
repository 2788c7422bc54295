#pragma once

#include <sys/stat.h>

#include <StorageDefs.h>

// Something in the file system that can be asked about itself.
class BStatable {
public:
    virtual ~BStatable();
    virtual status_t GetStat(struct stat* st) const = 0;
    status_t GetNodeRef(node_ref* ref) const;
    bool IsDirectory() const;
    bool IsFile() const;
};
