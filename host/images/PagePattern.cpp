/*
 * Builds a page's file name by filling in the first "%d" or adding the number itself.
 */
#include "PagePattern.h"

PagePattern::PagePattern(std::string pattern) : fPattern(std::move(pattern)) {}

std::string PagePattern::PathFor(int32 page, int32 pageCount) const
{
    std::string number = std::to_string(page);
    std::string path = fPattern;
    if (size_t at = path.find("%d"); at != std::string::npos)
        return path.replace(at, 2, number);
    if (pageCount == 1)
        return path;
    size_t slash = path.rfind('/');
    size_t dot = path.rfind('.');
    // Only a dot inside the last path component, and not its first character, starts an extension:
    // "out.d/page" becomes "out.d/page-2".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) ||
        dot == (slash == std::string::npos ? 0 : slash + 1))
        return path + "-" + number;
    return path.insert(dot, "-" + number);
}
