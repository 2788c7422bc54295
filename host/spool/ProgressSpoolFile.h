#pragma once

#include <string>
#include <vector>

#include <File.h>

// The spool file as the driver reads it, telling the user which page the driver has come
// to: the driver reads the page records in order and goes back to the first one for every
// further copy.
class ProgressSpoolFile : public BFile
{
public:
    // pageStarts: where each page record starts; nothing is told without them.
    ProgressSpoolFile(const char* path, std::string jobName, std::vector<off_t> pageStarts);

    // Where each page record of a spool file the host wrote starts, from the sizes its
    // picture records give; empty when the file cannot be read that way.
    static std::vector<off_t> FindPageStarts(BPositionIO* spool);

    ssize_t Read(void* buffer, size_t size) override;

private:
    std::string fJobName;
    std::vector<off_t> fPageStarts;
    size_t fNextPage = 0;
    int32 fCopy = 1;
    off_t fLastPosition = 0;
};
