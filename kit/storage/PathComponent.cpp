/*
 * Compares text only, without touching the file system: "..." and ".hidden" pass, "a/b" fails.
 */
#include <PathComponent.h>

#include <cstring>

bool is_single_path_component(const char* name)
{
    if (name == nullptr || name[0] == '\0')
        return false;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
        return false;
    return std::strchr(name, '/') == nullptr;
}
