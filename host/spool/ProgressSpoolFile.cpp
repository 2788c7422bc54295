#include "ProgressSpoolFile.h"

#include <Message.h>
#include <SpoolFormat.h>

#include "host/terminal/HostMessages.h"

ProgressSpoolFile::ProgressSpoolFile(const char* path, std::string jobName,
                                     std::vector<off_t> pageStarts)
    : BFile(path, B_READ_ONLY), fJobName(std::move(jobName)), fPageStarts(std::move(pageStarts))
{
}

std::vector<off_t> ProgressSpoolFile::FindPageStarts(BPositionIO* spool)
{
    BSpoolReader reader(spool);
    spool_header header;
    BMessage settings;
    if (reader.ReadHeader(&header) != B_OK || reader.ReadSettings(&settings) != B_OK ||
        reader.CheckRoomForPages(header.page_count) != B_OK)
        return {};
    std::vector<off_t> starts;
    for (int32 page = 0; page < header.page_count; page++) {
        starts.push_back(spool->Position());
        int32 pictures = 0;
        if (reader.ReadPictureCount(&pictures) != B_OK)
            return {};
        for (int32 i = 0; i < pictures; i++) {
            if (reader.SkipPicture() != B_OK)
                return {};
        }
    }
    return starts;
}

ssize_t ProgressSpoolFile::Read(void* buffer, size_t size)
{
    off_t position = Position();
    if (!fPageStarts.empty()) {
        if (position < fLastPosition && position <= fPageStarts.front() &&
            fNextPage == fPageStarts.size()) {
            fCopy++;
            fNextPage = 0;
        }
        if (fNextPage < fPageStarts.size() && position >= fPageStarts[fNextPage]) {
            fNextPage++;
            if (fCopy > 1) {
                report_progress("%s: printing page %d of %d, copy %d", fJobName.c_str(),
                                int(fNextPage), int(fPageStarts.size()), int(fCopy));
            } else {
                report_progress("%s: printing page %d of %d", fJobName.c_str(), int(fNextPage),
                                int(fPageStarts.size()));
            }
        }
        fLastPosition = position;
    }
    return BFile::Read(buffer, size);
}
