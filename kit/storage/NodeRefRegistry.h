#pragma once

#include <map>
#include <mutex>
#include <string>
#include <utility>

#include <StorageDefs.h>

// Remembers the path behind every node reference that BStatable::GetNodeRef hands out, so
// that BDirectory can be opened from a reference again. Kit-internal.
class NodeRefRegistry
{
public:
    static NodeRefRegistry& Default();

    void Remember(const node_ref& ref, const char* path);
    // The remembered path, provided it still leads to the same device and inode.
    status_t Find(const node_ref& ref, std::string* path) const;

private:
    using Key = std::pair<dev_t, ino_t>;

    mutable std::mutex fLock;
    std::map<Key, std::string> fPaths;
};
