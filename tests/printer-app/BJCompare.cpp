// bj_compare: what the printer application's tests read from a Canon BJ command stream.
//
//   bj_compare info STREAM
//       one line per page: its size, resolution, black dot count and the box around them
//   bj_compare match EXPECTED ACTUAL DX DY TOLERANCE
//       whether ACTUAL has the pages of EXPECTED with every dot moved by (DX, DY): the boxes
//       around the dots agree to within TOLERANCE dots on each side, and at least 95% of
//       the dots of each have a dot of the other within TOLERANCE dots. Exit status 0 when
//       they match, 1 when they do not, 2 for a stream that cannot be read.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

#include "pipeline/CollectedStream.h"
#include "pipeline/CommandStreamDecoder.h"

namespace
{

constexpr double kCoverage = 0.95;

struct Box {
    int32 left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
};

// A decoded page as one byte a dot, with a summed-area table for counting dots in a window.
class DotPage
{
public:
    explicit DotPage(const DecodedPage& page) : fWidth(page.width), fHeight(page.height)
    {
        fDots.assign(size_t(fWidth) * size_t(fHeight), 0);
        for (const DecodedPage::Line& line : page.lines) {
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
    int64 fCount = 0;
    Box fBox;
    std::vector<uint8> fDots;
    std::vector<int32> fSums;
};

bool Decode(const char* path, std::vector<DecodedPage>* pages)
{
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8> bytes((std::istreambuf_iterator<char>(file)),
                             std::istreambuf_iterator<char>());
    CollectedStream stream;
    CommandStreamDecoder decoder(bytes, &stream);
    if (!file.good() && !file.eof()) {
        fprintf(stderr, "bj_compare: cannot read %s\n", path);
        return false;
    }
    if (decoder.Decode() != B_OK) {
        fprintf(stderr, "bj_compare: %s: %s at offset %zu\n", path, decoder.ErrorText().c_str(),
                decoder.ErrorOffset());
        return false;
    }
    *pages = std::move(stream.pages);
    return true;
}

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
    std::vector<DecodedPage> pages;
    if (!Decode(path, &pages))
        return 2;
    printf("pages %zu\n", pages.size());
    for (size_t i = 0; i < pages.size(); i++) {
        const DotPage dots(pages[i]);
        const Box& box = dots.Bounds();
        printf("page %zu: %d x %d dots at %d x %d dpi, %lld black, box %d %d %d %d\n", i + 1,
               pages[i].width, pages[i].height, pages[i].xres, pages[i].yres,
               static_cast<long long>(dots.Count()), box.left, box.top, box.right, box.bottom);
    }
    return 0;
}

int Match(const char* expectedPath, const char* actualPath, int32 dx, int32 dy, int32 tolerance)
{
    std::vector<DecodedPage> expected;
    std::vector<DecodedPage> actual;
    if (!Decode(expectedPath, &expected) || !Decode(actualPath, &actual))
        return 2;
    if (expected.size() != actual.size()) {
        printf("%zu pages expected, %zu printed\n", expected.size(), actual.size());
        return 1;
    }
    bool match = true;
    for (size_t i = 0; i < expected.size(); i++) {
        const DotPage a(expected[i]);
        const DotPage b(actual[i]);
        const Box& ea = a.Bounds();
        const Box& eb = b.Bounds();
        const bool boxes =
            Near(ea.left + dx, eb.left, tolerance) && Near(ea.top + dy, eb.top, tolerance) &&
            Near(ea.right + dx, eb.right, tolerance) && Near(ea.bottom + dy, eb.bottom, tolerance);
        const double forward = Coverage(a, b, dx, dy, tolerance);
        const double backward = Coverage(b, a, -dx, -dy, tolerance);
        const bool resolution =
            expected[i].xres == actual[i].xres && expected[i].yres == actual[i].yres;
        const bool pageMatches =
            boxes && resolution && forward >= kCoverage && backward >= kCoverage;
        printf("page %zu: %s; box %d %d %d %d moved, %d %d %d %d printed; %.3f of the dots "
               "expected printed, %.3f of the dots printed expected\n",
               i + 1, pageMatches ? "match" : "MISMATCH", ea.left + dx, ea.top + dy, ea.right + dx,
               ea.bottom + dy, eb.left, eb.top, eb.right, eb.bottom, forward, backward);
        match = match && pageMatches;
    }
    return match ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc == 3 && strcmp(argv[1], "info") == 0)
        return Info(argv[2]);
    if (argc == 7 && strcmp(argv[1], "match") == 0)
        return Match(argv[2], argv[3], atoi(argv[4]), atoi(argv[5]), atoi(argv[6]));
    fprintf(stderr, "usage: bj_compare info STREAM\n"
                    "       bj_compare match EXPECTED ACTUAL DX DY TOLERANCE\n");
    return 2;
}
