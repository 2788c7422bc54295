#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

// A fresh directory under the build tree, removed with everything in it at the end. The
// build tree rather than /tmp, which may be a file system without user attributes.
class TemporaryDirectory
{
public:
    TemporaryDirectory()
    {
        std::string pattern = std::string(STIPPLE_BUILD_DIR) + "/storage-test-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr)
            fPath = pattern;
    }
    ~TemporaryDirectory()
    {
        if (!fPath.empty())
            std::filesystem::remove_all(fPath);
    }
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::string& Path() const { return fPath; }
    std::string operator/(const std::string& leaf) const { return fPath + "/" + leaf; }

private:
    std::string fPath;
};
