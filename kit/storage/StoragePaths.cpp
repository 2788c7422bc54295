/*
 * Does the path work behind the storage classes, mostly on text. AbsolutePath, JoinPath, LeafOf
 * and ParentOf never check that a path exists; NormalizePath alone asks the file system to resolve
 * one, and uses the text helpers when the leaf is missing.
 */
#include "StoragePaths.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace kit::storage
{

namespace
{

std::string WorkingDirectory()
{
    // With a null buffer getcwd allocates the result itself, hence the free deleter.
    std::unique_ptr<char, decltype(&free)> cwd(getcwd(nullptr, 0), &free);
    return cwd ? std::string(cwd.get()) : std::string();
}

void StripTrailingSlashes(std::string* path)
{
    // The size test keeps the root: "//" ends as "/", not as an empty string.
    while (path->size() > 1 && path->back() == '/')
        path->pop_back();
}

status_t RealPath(const std::string& path, std::string* resolved)
{
    std::unique_ptr<char, decltype(&free)> real(realpath(path.c_str(), nullptr), &free);
    if (!real)
        return status_from_errno(errno);
    *resolved = real.get();
    return B_OK;
}

} // namespace

std::string AbsolutePath(const char* path)
{
    std::string result;
    if (path[0] == '/') {
        result = path;
    } else {
        std::string cwd = WorkingDirectory();
        if (cwd.empty())
            return cwd;
        result = JoinPath(cwd, path);
    }
    StripTrailingSlashes(&result);
    return result;
}

std::string JoinPath(std::string_view dir, std::string_view leaf)
{
    std::string result(dir);
    if (result.empty() || result.back() != '/')
        result += '/';
    result += leaf;
    return result;
}

const char* LeafOf(const char* path)
{
    // The result points into path and lives only as long as it does.
    const char* slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

std::string ParentOf(std::string_view path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string_view::npos || path.size() <= 1)
        return std::string();
    return slash == 0 ? std::string("/") : std::string(path.substr(0, slash));
}

status_t NormalizePath(const std::string& path, std::string* normalized)
{
    status_t status = RealPath(path, normalized);
    if (status != B_ENTRY_NOT_FOUND)
        return status;
    // A leaf that does not exist yet is kept as it is below its resolved directory.
    const char* leaf = LeafOf(path.c_str());
    // A missing "." or ".." cannot be kept as a plain name, since it would stay unresolved in the
    // result.
    if (strcmp(leaf, ".") == 0 || strcmp(leaf, "..") == 0)
        return status;
    std::string directory;
    // With "/a/b" present and "new" missing, "/a/./b/new" becomes "/a/b/new".
    status = RealPath(ParentOf(path), &directory);
    if (status != B_OK)
        return status;
    *normalized = JoinPath(directory, leaf);
    return B_OK;
}

} // namespace kit::storage
