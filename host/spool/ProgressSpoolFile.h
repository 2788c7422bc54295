#pragma once

#include <string>
#include <vector>

#include <File.h>

class SpoolPipe;

// The spool file as the driver reads it, telling the user which page the driver has come
// to: the driver reads the page records in order and goes back to the first one for every
// further copy.
class ProgressSpoolFile : public BFile
{
public:
    // pageStarts: where each page record starts; nothing is told without them.
    ProgressSpoolFile(const char* path, std::string jobName, std::vector<off_t> pageStarts);
    // A spool file still being written through the pipe, of pageCount pages: a read waits
    // for its bytes, and the header tells the page count before the writer has stored it.
    ProgressSpoolFile(const char* path, std::string jobName, SpoolPipe* pipe, int32 pageCount);

    ssize_t Read(void* buffer, size_t size) override;
    ssize_t ReadAt(off_t position, void* buffer, size_t size) override;
    // While the file is written: what it holds so far, and the smallest record, a picture
    // count, for each page still to come.
    status_t GetSize(off_t* size) const override;

private:
    bool PageStart(size_t index, off_t* start) const;

    std::string fJobName;
    SpoolPipe* fPipe = nullptr;
    int32 fPageCount = 0;
    std::vector<off_t> fPageStarts;
    size_t fNextPage = 0;
    int32 fCopy = 1;
    off_t fLastPosition = 0;
};
