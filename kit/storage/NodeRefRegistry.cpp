/*
 * Maps each remembered device and inode pair to the last path given for it, under one mutex. A
 * lookup trusts the stored path only after a fresh stat.
 */
#include "NodeRefRegistry.h"

#include <sys/stat.h>

NodeRefRegistry& NodeRefRegistry::Default()
{
    // Never destroyed: threads may still ask while the process exits.
    static NodeRefRegistry* registry = new NodeRefRegistry;
    return *registry;
}

void NodeRefRegistry::Remember(const node_ref& ref, const char* path)
{
    std::lock_guard lock(fLock);
    fPaths[Key(ref.device, ref.node)] = path;
}

status_t NodeRefRegistry::Find(const node_ref& ref, std::string* path) const
{
    std::string candidate;
    {
        std::lock_guard lock(fLock);
        auto found = fPaths.find(Key(ref.device, ref.node));
        if (found == fPaths.end())
            return B_ENTRY_NOT_FOUND;
        candidate = found->second;
    }
    // The stat works on a copy with the lock released, so a slow file system does not block other
    // threads.
    struct stat st;
    if (stat(candidate.c_str(), &st) != 0 || st.st_dev != ref.device || st.st_ino != ref.node)
        return B_ENTRY_NOT_FOUND;
    *path = std::move(candidate);
    return B_OK;
}
