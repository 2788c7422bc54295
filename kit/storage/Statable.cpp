/*
 * Builds its answers on the GetStat of the derived class; a failed stat makes both type tests
 * false. GetNodeRef also records the path from RefPath, when there is one, in the shared registry.
 */
#include <Statable.h>

#include "NodeRefRegistry.h"

BStatable::~BStatable() = default;

const char* BStatable::RefPath() const
{
    return nullptr;
}

status_t BStatable::GetNodeRef(node_ref* ref) const
{
    if (ref == nullptr)
        return B_BAD_VALUE;
    struct stat st;
    status_t status = GetStat(&st);
    if (status != B_OK)
        return status;
    // Filled in only after a successful stat.
    ref->device = st.st_dev;
    ref->node = st.st_ino;
    if (const char* path = RefPath())
        NodeRefRegistry::Default().Remember(*ref, path);
    return B_OK;
}

bool BStatable::IsDirectory() const
{
    struct stat st;
    return GetStat(&st) == B_OK && S_ISDIR(st.st_mode);
}

bool BStatable::IsFile() const
{
    struct stat st;
    return GetStat(&st) == B_OK && S_ISREG(st.st_mode);
}
