/*
 * Serves the driver's reads of a spool file and works out the progress from their positions. With
 * a pipe, Read goes through ReadAt, which waits for the bytes and fills in the page count while
 * the writer is at work; without one, both go straight to BFile. PageStart hides whether the
 * record starts come from the pipe or from the list given.
 */
#include "ProgressSpoolFile.h"

#include <algorithm>

#include <ByteOrder.h>
#include <SpoolFormat.h>

#include "SpoolPipe.h"
#include "host/terminal/HostMessages.h"

ProgressSpoolFile::ProgressSpoolFile(const char* path, std::string jobName,
                                     std::vector<off_t> pageStarts)
    : BFile(path, B_READ_ONLY), fJobName(std::move(jobName)), fPageCount(int32(pageStarts.size())),
      fPageStarts(std::move(pageStarts))
{
}

ProgressSpoolFile::ProgressSpoolFile(const char* path, std::string jobName, SpoolPipe* pipe,
                                     int32 pageCount)
    : BFile(path, B_READ_ONLY), fJobName(std::move(jobName)), fPipe(pipe), fPageCount(pageCount)
{
}

ssize_t ProgressSpoolFile::ReadAt(off_t position, void* buffer, size_t size)
{
    if (fPipe == nullptr)
        return BFile::ReadAt(position, buffer, size);
    // Waits for the whole range, so a read that runs past the last page returns only after Finish,
    // and comes back short if the writer succeeded.
    if (fPipe->WaitFor(position + off_t(size)) != B_OK)
        return B_IO_ERROR;
    // Asked before the read: a writer that finishes in between only causes a needless patch,
    // whereas asking afterwards could let a count not yet stored go through unpatched.
    const bool finished = fPipe->IsFinished();
    ssize_t got = BFile::ReadAt(position, buffer, size);
    // The writer stores the page count when it is done.
    constexpr off_t kPageCountAt = B_SPOOL_PAGE_COUNT_OFFSET;
    // Touches only the count bytes this read covers. An 8-byte read that starts 6 bytes before the
    // count gets count[0] and count[1] in buffer[6] and buffer[7].
    for (off_t at = std::max(position, kPageCountAt);
         !finished && got > 0 && at < std::min(position + got, kPageCountAt + 4); at++) {
        uint8 count[4];
        store_le32(count, uint32(fPageCount));
        static_cast<uint8*>(buffer)[at - position] = count[at - kPageCountAt];
    }
    return got;
}

status_t ProgressSpoolFile::GetSize(off_t* size) const
{
    status_t status = BFile::GetSize(size);
    if (fPipe == nullptr || status != B_OK || fPipe->IsFinished())
        return status;
    // Entry 0 is where the first page starts, so n finished pages mean n + 1 entries: with 3
    // entries in a job of 5 pages, spooled is 2 and three smallest records are added.
    size_t spooled = 0;
    for (off_t start; fPipe->PageStart(spooled + 1, &start);)
        spooled++;
    *size += B_SPOOL_MIN_PAGE_RECORD_SIZE * std::max<off_t>(0, off_t(fPageCount) - off_t(spooled));
    return B_OK;
}

bool ProgressSpoolFile::PageStart(size_t index, off_t* start) const
{
    if (fPipe != nullptr)
        return fPipe->PageStart(index, start);
    if (index >= fPageStarts.size())
        return false;
    *start = fPageStarts[index];
    return true;
}

ssize_t ProgressSpoolFile::Read(void* buffer, size_t size)
{
    off_t position = Position();
    off_t first = 0, next = 0;
    if (progress_is_shown() && fPageCount > 0 && PageStart(0, &first)) {
        // A further copy shows as a jump back to the first record or before it, once every page
        // has been announced; earlier jumps back do not count.
        if (position < fLastPosition && position <= first && fNextPage == size_t(fPageCount)) {
            fCopy++;
            fNextPage = 0;
        }
        // With records at 300 and 500, a read at 300 announces page 1, one at 420 nothing, and one
        // at 500 page 2.
        if (fNextPage < size_t(fPageCount) && PageStart(fNextPage, &next) && position >= next) {
            fNextPage++;
            if (fCopy > 1) {
                report_progress("%s: printing page %d of %d, copy %d", fJobName.c_str(),
                                int(fNextPage), int(fPageCount), int(fCopy));
            } else {
                report_progress("%s: printing page %d of %d", fJobName.c_str(), int(fNextPage),
                                int(fPageCount));
            }
        }
        fLastPosition = position;
    }
    if (fPipe == nullptr)
        return BFile::Read(buffer, size);
    ssize_t got = ReadAt(position, buffer, size);
    // ReadAt leaves the file position alone, so Read moves it by what it got.
    if (got > 0)
        Seek(got, SEEK_MODE_CURRENT);
    return got;
}
