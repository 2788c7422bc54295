// compare_dots EXPECTED.bj ACTUAL.bj [--shift DX,DY]
//
// Compares the pages two Canon BJ streams print: the same number of pages at the same
// resolution, and on each page the dots of each plane (black, and cyan, magenta and yellow
// where either stream has them) in the same places. Two rasterizers never make the
// same dots, so the pages are compared as ink coverage in blocks of 16 by 16 dots, and the
// ink's bounding boxes must agree within a millimetre; a page shifted or scaled by more than
// that fails. --shift moves the actual pages first, so that a test can show that a shift
// is caught. Exits 0 when the pages agree.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "pipeline/CollectedStream.h"
#include "pipeline/CommandStreamDecoder.h"

namespace
{

constexpr int32 kBlock = 16;
// Of the ink on both pages, the share that lies in different blocks.
constexpr double kMaxCoverageDifference = 0.2;
// Under half a millimetre at 360 dpi.
constexpr int32 kMaxEdgeDifference = 6;

struct Coverage {
    int32 columns = 0, rows = 0;
    std::vector<int32> blocks;
    int64 dots = 0;
    int32 left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
};

Coverage coverage_of(const std::vector<DecodedPage::Line>& lines, int32 dx, int32 dy, int32 width,
                     int32 height)
{
    Coverage c;
    c.columns = (width + kBlock - 1) / kBlock + 1;
    c.rows = (height + kBlock - 1) / kBlock + 1;
    c.blocks.assign(size_t(c.columns) * size_t(c.rows), 0);
    for (const DecodedPage::Line& line : lines) {
        for (size_t byte = 0; byte < line.bits.size(); byte++) {
            for (int bit = 0; bit < 8 && line.bits[byte] != 0; bit++) {
                if ((line.bits[byte] & (0x80 >> bit)) == 0)
                    continue;
                const int32 x = int32(byte * 8) + bit + dx, y = line.row + dy;
                if (x < 0 || y < 0 || x >= width || y >= height)
                    continue;
                c.blocks[size_t(y / kBlock) * size_t(c.columns) + size_t(x / kBlock)]++;
                c.dots++;
                c.left = std::min(c.left, x);
                c.right = std::max(c.right, x);
                c.top = std::min(c.top, y);
                c.bottom = std::max(c.bottom, y);
            }
        }
    }
    return c;
}

bool decode(const char* path, std::vector<DecodedPage>* pages)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8> bytes((std::istreambuf_iterator<char>(file)),
                                   std::istreambuf_iterator<char>());
    CollectedStream collected;
    CommandStreamDecoder decoder(bytes, &collected);
    if (!file.good() && !file.eof()) {
        std::fprintf(stderr, "compare_dots: cannot read %s\n", path);
        return false;
    }
    if (decoder.Decode() != B_OK) {
        std::fprintf(stderr, "compare_dots: %s: %s at offset %zu\n", path,
                     decoder.ErrorText().c_str(), decoder.ErrorOffset());
        return false;
    }
    *pages = std::move(collected.pages);
    return true;
}

bool compare_plane(size_t number, char plane, const std::vector<DecodedPage::Line>& expected,
                   const std::vector<DecodedPage::Line>& actual, int32 dx, int32 dy, int32 width,
                   int32 height)
{
    const Coverage e = coverage_of(expected, 0, 0, width, height);
    const Coverage a = coverage_of(actual, dx, dy, width, height);
    int64 difference = 0;
    for (size_t i = 0; i < e.blocks.size(); i++)
        difference += std::abs(e.blocks[i] - a.blocks[i]);
    const double share = e.dots + a.dots > 0 ? double(difference) / double(e.dots + a.dots) : 0;
    const int32 edge = e.dots == 0 || a.dots == 0
                           ? (e.dots == a.dots ? 0 : INT32_MAX)
                           : std::max({std::abs(e.left - a.left), std::abs(e.top - a.top),
                                       std::abs(e.right - a.right), std::abs(e.bottom - a.bottom)});
    const bool same = share <= kMaxCoverageDifference && edge <= kMaxEdgeDifference;
    std::printf("page %zu %c: %lld and %lld dots, ink box (%d,%d)-(%d,%d) and (%d,%d)-(%d,%d), "
                "%.3f of the ink differs, edges %d dots apart: %s\n",
                number, plane, (long long)e.dots, (long long)a.dots, e.left, e.top, e.right,
                e.bottom, a.left, a.top, a.right, a.bottom, share, edge,
                same ? "same" : "DIFFERENT");
    return same;
}

bool compare_page(size_t number, const DecodedPage& expected, const DecodedPage& actual, int32 dx,
                  int32 dy)
{
    if (expected.xres != actual.xres || expected.yres != actual.yres) {
        std::printf("page %zu: %dx%d dpi, expected %dx%d\n", number, actual.xres, actual.yres,
                    expected.xres, expected.yres);
        return false;
    }
    const int32 width = std::max(expected.width, actual.width + std::max(dx, 0));
    const int32 height = std::max(expected.height, actual.height + std::max(dy, 0));
    bool same = compare_plane(number, 'K', expected.lines, actual.lines, dx, dy, width, height);
    if (!expected.HasColour() && !actual.HasColour())
        return same;
    for (int p = 0; p < DecodedPage::kColourPlanes; p++) {
        same = compare_plane(number, DecodedPage::kColourPlaneLetters[p], expected.colourLines[p],
                             actual.colourLines[p], dx, dy, width, height) &&
               same;
    }
    return same;
}

} // namespace

int main(int argc, char** argv)
{
    int32 dx = 0, dy = 0;
    if (argc == 5 && std::string(argv[3]) == "--shift")
        std::sscanf(argv[4], "%d,%d", &dx, &dy);
    else if (argc != 3) {
        std::fprintf(stderr, "usage: compare_dots EXPECTED.bj ACTUAL.bj [--shift DX,DY]\n");
        return 2;
    }
    std::vector<DecodedPage> expected, actual;
    if (!decode(argv[1], &expected) || !decode(argv[2], &actual))
        return 1;
    if (expected.size() != actual.size()) {
        std::printf("%zu pages, expected %zu\n", actual.size(), expected.size());
        return 1;
    }
    bool same = true;
    for (size_t i = 0; i < expected.size(); i++)
        same = compare_page(i + 1, expected[i], actual[i], dx, dy) && same;
    return same ? 0 : 1;
}
