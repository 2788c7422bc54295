#include "ProgressSpoolFile.h"

#include <cstring>

#include <Message.h>

#include "SpoolFile.h"
#include "host/terminal/HostMessages.h"

namespace
{

constexpr off_t kPictureHeaderSize = 48;
constexpr off_t kPictureGeometrySize = 24;

} // namespace

ProgressSpoolFile::ProgressSpoolFile(const char* path, std::string jobName)
    : BFile(path, B_READ_ONLY), fJobName(std::move(jobName))
{
    if (InitCheck() == B_OK && progress_is_shown())
        FindPages();
}

void ProgressSpoolFile::FindPages()
{
    off_t size = 0;
    uint8 header[SpoolFile::kHeaderSize];
    BMessage settings;
    if (GetSize(&size) != B_OK || ReadAt(0, header, sizeof(header)) != sizeof(header) ||
        Seek(SpoolFile::kHeaderSize, SEEK_MODE_SET) < 0 || settings.Unflatten(this) != B_OK)
        return;
    int32 pages;
    memcpy(&pages, header + 4, sizeof(pages));
    off_t at = Position();
    std::vector<off_t> starts;
    for (int32 page = 0; page < pages && at < size; page++) {
        starts.push_back(at);
        int32 pictures = 0;
        if (ReadAt(at, &pictures, sizeof(pictures)) != sizeof(pictures) || pictures < 0)
            return;
        at += sizeof(pictures);
        for (int32 i = 0; i < pictures && at < size; i++) {
            uint8 pictureHeader[8];
            if (ReadAt(at, pictureHeader, sizeof(pictureHeader)) != sizeof(pictureHeader))
                return;
            uint32 flattenedSize;
            memcpy(&flattenedSize, pictureHeader + 4, sizeof(flattenedSize));
            at += kPictureHeaderSize + kPictureGeometrySize + off_t(flattenedSize);
        }
    }
    Seek(0, SEEK_MODE_SET);
    fPageStarts = std::move(starts);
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
