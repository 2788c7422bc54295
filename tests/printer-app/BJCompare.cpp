// bj_compare: what the printer application's tests read from a Canon BJ command stream.
//
//   bj_compare info STREAM
//       one line per page: its size, resolution, black dot count and the box around them
//   bj_compare match EXPECTED ACTUAL DX DY TOLERANCE [PLANE]
//       whether ACTUAL has the pages of EXPECTED with every dot moved by (DX, DY): the boxes
//       around the dots agree to within TOLERANCE dots on each side, and at least 95% of
//       the dots of each have a dot of the other within TOLERANCE dots. The dots are the
//       black plane's, or those of PLANE (K, C, M or Y). Exit status 0 when they match, 1
//       when they do not, 2 for a stream that cannot be read or an unknown plane.

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "pipeline/CommandStreamDecoder.h"

namespace
{

constexpr double kCoverage = 0.95;

struct Box {
    int32 left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
};

// The lines of a page's plane of that letter: K the black plane's, C, M and Y the colour
// planes'; null for a letter of no plane.
const std::vector<DecodedPage::Line>* PlaneLines(const DecodedPage& page, char plane)
{
    if (plane == 'K')
        return &page.lines;
    for (int i = 0; i < DecodedPage::kColourPlanes; i++) {
        if (DecodedPage::kColourPlaneLetters[i] == plane)
            return &page.colourLines[i];
    }
    return nullptr;
}

// A decoded page's plane as one byte a dot, with a summed-area table for counting dots in a
// window.
class DotPage
{
public:
    DotPage(const DecodedPage& page, const std::vector<DecodedPage::Line>& lines)
        : fWidth(page.width), fHeight(page.height), fXResolution(page.xres), fYResolution(page.yres)
    {
        fDots.assign(size_t(fWidth) * size_t(fHeight), 0);
        for (const DecodedPage::Line& line : lines) {
            if (line.row < 0 || line.row >= fHeight)
                continue;
            for (int32 x = 0; x < fWidth && size_t(x / 8) < line.bits.size(); x++) {
                if ((line.bits[size_t(x / 8)] >> (7 - x % 8)) & 1)
                    Set(x, line.row);
            }
        }
        fSums.assign(size_t(fWidth + 1) * size_t(fHeight + 1), 0);
        for (int32 y = 0; y < fHeight; y++) {
            for (int32 x = 0; x < fWidth; x++) {
                fSums[Index(x + 1, y + 1)] =
                    At(x, y) + fSums[Index(x, y + 1)] + fSums[Index(x + 1, y)] - fSums[Index(x, y)];
            }
        }
    }

    int32 Width() const { return fWidth; }
    int32 Height() const { return fHeight; }
    int32 XResolution() const { return fXResolution; }
    int32 YResolution() const { return fYResolution; }
    uint8 At(int32 x, int32 y) const { return fDots[size_t(y) * size_t(fWidth) + size_t(x)]; }
    int64 Count() const { return fCount; }
    const Box& Bounds() const { return fBox; }

    // Whether a dot lies within distance of (x, y), both ways.
    bool DotNear(int32 x, int32 y, int32 distance) const
    {
        const int32 left = std::clamp(x - distance, 0, fWidth);
        const int32 right = std::clamp(x + distance + 1, 0, fWidth);
        const int32 top = std::clamp(y - distance, 0, fHeight);
        const int32 bottom = std::clamp(y + distance + 1, 0, fHeight);
        if (left >= right || top >= bottom)
            return false;
        return fSums[Index(right, bottom)] - fSums[Index(left, bottom)] - fSums[Index(right, top)] +
                   fSums[Index(left, top)] >
               0;
    }

private:
    size_t Index(int32 x, int32 y) const { return size_t(y) * size_t(fWidth + 1) + size_t(x); }
    void Set(int32 x, int32 y)
    {
        fDots[size_t(y) * size_t(fWidth) + size_t(x)] = 1;
        fCount++;
        fBox = {std::min(fBox.left, x), std::min(fBox.top, y), std::max(fBox.right, x),
                std::max(fBox.bottom, y)};
    }

    int32 fWidth;
    int32 fHeight;
    int32 fXResolution;
    int32 fYResolution;
    int64 fCount = 0;
    Box fBox;
    std::vector<uint8> fDots;
    std::vector<int32> fSums;
};

// A stream file mapped into memory, which the page cache backs rather than the heap.
class MappedStream
{
public:
    explicit MappedStream(const char* path)
    {
        const int fd = open(path, O_RDONLY | O_CLOEXEC);
        struct stat st;
        if (fd < 0 || fstat(fd, &st) != 0) {
            if (fd >= 0)
                close(fd);
            return;
        }
        fSize = size_t(st.st_size);
        void* data = fSize > 0 ? mmap(nullptr, fSize, PROT_READ, MAP_PRIVATE, fd, 0) : nullptr;
        close(fd);
        fReadable = fSize == 0 || data != MAP_FAILED;
        fData = fSize > 0 && data != MAP_FAILED ? static_cast<const uint8*>(data) : nullptr;
    }
    ~MappedStream()
    {
        if (fData != nullptr)
            munmap(const_cast<uint8*>(fData), fSize);
    }
    MappedStream(const MappedStream&) = delete;
    MappedStream& operator=(const MappedStream&) = delete;

    bool Readable() const { return fReadable; }
    std::span<const uint8> Bytes() const { return {fData, fData != nullptr ? fSize : 0}; }

private:
    const uint8* fData = nullptr;
    size_t fSize = 0;
    bool fReadable = false;
};

// Decodes a stream on a thread of its own and hands its pages over one at a time, so that
// no more than a page of it is held while it is compared.
class PageSource : StreamReceiver
{
public:
    // plane is a letter PlaneLines knows.
    PageSource(const char* path, char plane) : fPath(path), fPlane(plane), fStream(path)
    {
        fThread = std::thread([this] { Run(); });
    }
    ~PageSource()
    {
        {
            std::lock_guard lock(fLock);
            fStopped = true;
        }
        fChanged.notify_all();
        fThread.join();
    }

    // The next page, or none after the last; Failed() then says whether the stream broke.
    std::optional<DotPage> Next()
    {
        std::unique_lock lock(fLock);
        fChanged.wait(lock, [this] { return fPage.has_value() || fEnded; });
        std::optional<DotPage> page = std::move(fPage);
        fPage.reset();
        fChanged.notify_all();
        return page;
    }

    bool Failed() const { return fFailed; }

private:
    void Run()
    {
        if (!fStream.Readable()) {
            fprintf(stderr, "bj_compare: cannot read %s\n", fPath);
            End(true);
            return;
        }
        CommandStreamDecoder decoder(fStream.Bytes(), this);
        const bool failed = decoder.Decode() != B_OK;
        if (failed)
            fprintf(stderr, "bj_compare: %s: %s at offset %zu\n", fPath,
                    decoder.ErrorText().c_str(), decoder.ErrorOffset());
        End(failed);
    }

    void End(bool failed)
    {
        std::lock_guard lock(fLock);
        fFailed = failed;
        fEnded = true;
        fChanged.notify_all();
    }

    void ReceiveCommand(const StreamCommand&) override {}
    void ReceivePage(const DecodedPage& page, int32) override
    {
        DotPage dots(page, *PlaneLines(page, fPlane));
        std::unique_lock lock(fLock);
        fChanged.wait(lock, [this] { return !fPage.has_value() || fStopped; });
        if (!fStopped)
            fPage.emplace(std::move(dots));
        fChanged.notify_all();
    }

    const char* fPath;
    char fPlane;
    MappedStream fStream;
    std::mutex fLock;
    std::condition_variable fChanged;
    std::optional<DotPage> fPage;
    bool fEnded = false;
    bool fStopped = false;
    bool fFailed = false;
    std::thread fThread;
};

// The share of a's dots, moved by (dx, dy), that have a dot of b near them.
double Coverage(const DotPage& a, const DotPage& b, int32 dx, int32 dy, int32 tolerance)
{
    int64 covered = 0;
    for (int32 y = 0; y < a.Height(); y++) {
        for (int32 x = 0; x < a.Width(); x++) {
            if (a.At(x, y) && b.DotNear(x + dx, y + dy, tolerance))
                covered++;
        }
    }
    return a.Count() == 0 ? 1.0 : double(covered) / double(a.Count());
}

bool Near(int32 a, int32 b, int32 tolerance)
{
    return std::abs(a - b) <= tolerance;
}

int Info(const char* path)
{
    PageSource source(path, 'K');
    std::vector<std::string> lines;
    while (std::optional<DotPage> dots = source.Next()) {
        const Box& box = dots->Bounds();
        char line[160];
        snprintf(line, sizeof line,
                 "page %zu: %d x %d dots at %d x %d dpi, %lld black, box %d %d %d %d",
                 lines.size() + 1, dots->Width(), dots->Height(), dots->XResolution(),
                 dots->YResolution(), static_cast<long long>(dots->Count()), box.left, box.top,
                 box.right, box.bottom);
        lines.emplace_back(line);
    }
    if (source.Failed())
        return 2;
    printf("pages %zu\n", lines.size());
    for (const std::string& line : lines)
        printf("%s\n", line.c_str());
    return 0;
}

bool PagesMatch(size_t number, const DotPage& a, const DotPage& b, int32 dx, int32 dy,
                int32 tolerance)
{
    const Box& ea = a.Bounds();
    const Box& eb = b.Bounds();
    const bool boxes =
        Near(ea.left + dx, eb.left, tolerance) && Near(ea.top + dy, eb.top, tolerance) &&
        Near(ea.right + dx, eb.right, tolerance) && Near(ea.bottom + dy, eb.bottom, tolerance);
    const double forward = Coverage(a, b, dx, dy, tolerance);
    const double backward = Coverage(b, a, -dx, -dy, tolerance);
    const bool resolution =
        a.XResolution() == b.XResolution() && a.YResolution() == b.YResolution();
    const bool match = boxes && resolution && forward >= kCoverage && backward >= kCoverage;
    printf("page %zu: %s; box %d %d %d %d moved, %d %d %d %d printed; %.3f of the dots "
           "expected printed, %.3f of the dots printed expected\n",
           number, match ? "match" : "MISMATCH", ea.left + dx, ea.top + dy, ea.right + dx,
           ea.bottom + dy, eb.left, eb.top, eb.right, eb.bottom, forward, backward);
    return match;
}

int Match(const char* expectedPath, const char* actualPath, int32 dx, int32 dy, int32 tolerance,
          char plane)
{
    PageSource expected(expectedPath, plane);
    PageSource actual(actualPath, plane);
    bool match = true;
    size_t expectedPages = 0, actualPages = 0;
    for (;;) {
        std::optional<DotPage> a = expected.Next();
        std::optional<DotPage> b = actual.Next();
        expectedPages += a.has_value();
        actualPages += b.has_value();
        if (a && b) {
            match = PagesMatch(expectedPages, *a, *b, dx, dy, tolerance) && match;
            continue;
        }
        // The longer stream is counted to its end.
        if (a || b) {
            PageSource& rest = a ? expected : actual;
            size_t& count = a ? expectedPages : actualPages;
            while (rest.Next())
                count++;
        }
        break;
    }
    if (expected.Failed() || actual.Failed())
        return 2;
    if (expectedPages != actualPages) {
        printf("%zu pages expected, %zu printed\n", expectedPages, actualPages);
        return 1;
    }
    return match ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc == 3 && strcmp(argv[1], "info") == 0)
        return Info(argv[2]);
    if ((argc == 7 || argc == 8) && strcmp(argv[1], "match") == 0) {
        const char* plane = argc == 8 ? argv[7] : "K";
        const DecodedPage blank;
        if (strlen(plane) != 1 || PlaneLines(blank, plane[0]) == nullptr) {
            fprintf(stderr, "bj_compare: no plane %s\n", plane);
            return 2;
        }
        return Match(argv[2], argv[3], atoi(argv[4]), atoi(argv[5]), atoi(argv[6]), plane[0]);
    }
    fprintf(stderr, "usage: bj_compare info STREAM\n"
                    "       bj_compare match EXPECTED ACTUAL DX DY TOLERANCE [PLANE]\n");
    return 2;
}
