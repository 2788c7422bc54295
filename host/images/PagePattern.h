#pragma once

#include <string>

#include <SupportDefs.h>

// Names the image files of a document's pages. A "%d" in the pattern is replaced by the
// page number; without one a single page takes the pattern as it stands and several pages
// get "-1", "-2", ... before the extension.
class PagePattern
{
public:
    explicit PagePattern(std::string pattern);

    std::string PathFor(int32 page, int32 pageCount) const;

private:
    std::string fPattern;
};
