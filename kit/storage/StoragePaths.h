#pragma once

#include <string>
#include <string_view>

#include <SupportDefs.h>

// Path-name arithmetic shared by the storage classes; kit-internal.
namespace kit::storage
{

// path made absolute against the working directory, with trailing slashes removed; nothing
// else is touched. Empty when the working directory cannot be found.
std::string AbsolutePath(const char* path);

// dir and a relative leaf joined by one slash.
std::string JoinPath(std::string_view dir, std::string_view leaf);

// The last component of an absolute path ("" for "/").
const char* LeafOf(const char* path);

// The directory part of an absolute path ("/" for "/a"); empty for "/" itself.
std::string ParentOf(std::string_view path);

// Resolves ".", ".." and symbolic links. The last component need not exist, the
// directories above it must.
status_t NormalizePath(const std::string& path, std::string* normalized);

} // namespace kit::storage
