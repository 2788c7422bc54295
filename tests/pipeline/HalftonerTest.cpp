#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <random>
#include <set>
#include <vector>

#include "GrayPages.h"
#include "pipeline/private/Halftoner.h"

namespace
{

// A page of (W + 1) by (H + 1) pixels, its rows padded beyond the pixels.
struct Page {
    Page(int32 w, int32 h, int32 padding = 0)
        : width(w), height(h), bytesPerRow(4 * (w + 1) + padding),
          bytes(size_t(bytesPerRow) * size_t(h + 1), 0)
    {
    }
    PixelBuffer Pixels() { return {bytes.data(), bytesPerRow, width + 1, height + 1}; }
    unsigned char* At(int32 x, int32 y) { return &bytes[size_t(y * bytesPerRow + 4 * x)]; }
    void Fill(unsigned char blue, unsigned char green, unsigned char red, unsigned char alpha)
    {
        for (int32 y = 0; y <= height; ++y)
            for (int32 x = 0; x <= width; ++x) {
                unsigned char* p = At(x, y);
                p[0] = blue, p[1] = green, p[2] = red, p[3] = alpha;
            }
    }

    int32 width, height, bytesPerRow;
    std::vector<unsigned char> bytes;
};

// The pass as plainly as it can be said: two rows of int32 cells, column x at cell x + 8.
void ReferenceHalftone(Page& page)
{
    const int32 w = page.width, h = page.height;
    // Each row has 8 spare cells on either side, so errors that fall up to 2 cells outside the
    // processed columns land in cells no pixel reads, and no border test is needed.
    std::vector<int32> rows(2 * size_t(w + 16), 0);
    int32* current = rows.data() + 8;
    int32* next = rows.data() + w + 16 + 8;
    for (int32 y = 0; y < h - 1; ++y) {
        // After the swap, next still holds the errors of an earlier row, which must not be added
        // again.
        std::fill(next - 8, next + w + 8, 0);
        for (int32 x = 0; x < w - 1; ++x) {
            unsigned char* p = page.At(x, y);
            // The order of the sum matters at the threshold: for three bytes of 128 it falls just
            // below 128 and is cut to 127.
            const int32 gray = int32((0.3 * p[2] + 0.59 * p[1]) + 0.11 * p[0]);
            const int32 t = gray + current[x];
            int32 e;
            if (t > 127) {
                p[0] = p[1] = p[2] = 0xFF;
                e = t - 255;
            } else {
                p[0] = p[1] = p[2] = 0x00;
                e = t;
            }
            // The weights add up to 1, but each division cuts towards zero: an error of 127 is
            // passed on as 31 + 15 + 7 + 15 + 31 + 15 + 7 = 121. A shift would round negative
            // errors down and change the dots.
            current[x + 1] += e / 4;
            current[x + 2] += e / 8;
            next[x - 2] += e / 16;
            next[x - 1] += e / 8;
            next[x] += e / 4;
            next[x + 1] += e / 8;
            next[x + 2] += e / 16;
        }
        std::swap(current, next);
    }
}

// A failed ASSERT leaves only this helper; the calling test goes on.
void Halftone(Page& page, int threads)
{
    Halftoner halftoner(page.Pixels());
    ASSERT_EQ(halftoner.Run(threads), B_OK);
}

TEST(Halftoner, SevenByFourGray)
{
    // 7 by 4 pixels, of which 5 by 2 are processed. Pixel 0 has t = 127, turns black and passes on
    // 31, so pixel 1 has 158 and turns white with e = -97. Pixel 2 gets 15 - 24 = -9, so t is 118
    // and it is black again.
    Page page(6, 3);
    page.Fill(128, 128, 128, 0x42);
    Halftone(page, 1);
    const char* expected[] = {"BWBWBgg", "WBWBWgg", "ggggggg", "ggggggg"};
    for (int32 y = 0; y <= 3; ++y)
        for (int32 x = 0; x <= 6; ++x) {
            const unsigned char* p = page.At(x, y);
            const unsigned char value = expected[y][x] == 'B'   ? 0x00
                                        : expected[y][x] == 'W' ? 0xFF
                                                                : 128;
            EXPECT_EQ(p[0], value) << x << "," << y;
            EXPECT_EQ(p[1], value) << x << "," << y;
            EXPECT_EQ(p[2], value) << x << "," << y;
            EXPECT_EQ(p[3], 0x42) << "alpha is never written";
        }
}

TEST(Halftoner, PlainPagesAndTheThreshold)
{
    struct Case {
        const char* name;
        unsigned char blue, green, red;
        unsigned char result;
    };
    // The first pixel gets no error: t is its gray level.
    const Case cases[] = {{"white", 0xFF, 0xFF, 0xFF, 0xFF},
                          {"black", 0x00, 0x00, 0x00, 0x00},
                          {"t of 128", 129, 128, 128, 0xFF},
                          {"t of 127", 128, 128, 128, 0x00}};
    for (const Case& c : cases) {
        Page page(40, 30);
        page.Fill(c.blue, c.green, c.red, 7);
        Halftone(page, 1);
        EXPECT_EQ(page.At(0, 0)[0], c.result) << c.name;
        // Errors make the later pixels of a gray page vary, so only its first is checked.
        if (c.red != 0 && c.red != 0xFF)
            continue;
        for (int32 y = 0; y < 29; ++y) {
            for (int32 x = 0; x < 39; ++x)
                ASSERT_EQ(page.At(x, y)[1], c.result) << c.name << " " << x << "," << y;
        }
    }
}

TEST(Halftoner, TooSmallPagesAreLeftAlone)
{
    // With W or H below 2 the range of processed columns or rows is empty.
    for (auto [w, h] : {std::pair{0, 0}, {1, 5}, {5, 1}, {1, 1}}) {
        Page page(w, h);
        page.Fill(128, 128, 128, 128);
        const std::vector<unsigned char> before = page.bytes;
        Halftone(page, 4);
        EXPECT_EQ(page.bytes, before) << w << "x" << h;
    }
}

// Noise, flat colours, gradients, text-like pages of dark marks on white, and pages of
// black and white with a light gray row every 12 rows: black and white never turns, but
// the gray row's errors run on through the rows below it to the next gray row.
void RandomPage(Page& page, std::mt19937& random)
{
    // Kind 0 keeps the random bytes. The others replace only the three colour bytes, so a write to
    // the fourth still shows up in the comparison.
    const int kind = int(random() % 5);
    for (int32 y = 0; y <= page.height; ++y)
        for (int32 x = 0; x <= page.width; ++x) {
            unsigned char* p = page.At(x, y);
            for (int i = 0; i < 4; ++i)
                p[i] = static_cast<unsigned char>(random());
            if (kind == 1) {
                p[0] = p[1] = p[2] = static_cast<unsigned char>((x * 7 + y * 3) % 256);
            } else if (kind == 4) {
                const bool mark = (x / 2 + y / 3) % 5 == 0;
                const auto light = static_cast<unsigned char>(128 + random() % 128);
                p[0] = p[1] = p[2] = y % 12 == 3 ? light : mark ? 0 : 0xFF;
            } else if (kind >= 2) {
                const bool mark = (x / 3 + y / 5) % (kind == 2 ? 11 : 3) == 0 && random() % 4 != 0;
                p[0] = p[1] = p[2] = mark ? static_cast<unsigned char>(random() % 64) : 0xFF;
            }
        }
}

TEST(Halftoner, SerialAndWavefrontMatchThePlainPassOnRandomPages)
{
    // The fixed seed repeats the same pages on each run. All pages share this generator, so one
    // more draw changes those after it.
    std::mt19937 random(2024);
    for (int i = 0; i < 80; ++i) {
        const int32 w = i < 10 ? 2 + i : 2 + int32(random() % 700);
        // At most 61, so there are no more than 60 processed rows and 64 threads always outnumber
        // them.
        const int32 h = 2 + int32(random() % 60);
        Page page(w, h, int32(random() % 3) * 4);
        RandomPage(page, random);
        Page expected = page;
        ReferenceHalftone(expected);
        for (int threads : {1, 2, 3, 8, 64}) {
            Page actual = page;
            Halftone(actual, threads);
            ASSERT_EQ(actual.bytes, expected.bytes)
                << "page " << i << " (" << w << "x" << h << ") on " << threads << " threads";
        }
    }
}

// A gray byte v halftones as the pixel (v, v, v) does: the gray page's dots are the 32-bit
// page's, on any number of threads, and nothing outside the processed pixels is written.
TEST(Halftoner, GrayPagesGetTheDotsOfTheir32BitForm)
{
    for (GrayPageCase& c : gray_page_cases()) {
        Page expected(c.page.width, c.page.height);
        // This fits because expected has no padding: Expanded() also makes rows of 4 * (W + 1)
        // bytes.
        expected.bytes = c.page.Expanded(0x5A);
        ReferenceHalftone(expected);
        for (int threads : {1, 2, 3, 8, 64}) {
            GrayPage actual = c.page;
            Halftoner halftoner(actual.Pixels());
            ASSERT_EQ(halftoner.Run(threads), B_OK);
            ASSERT_EQ(actual.Expanded(0x5A), expected.bytes) << c.name << " on " << threads;
            for (int32 y = 0; y <= actual.height; ++y)
                for (int32 x = actual.width + 1; x < actual.bytesPerRow; ++x)
                    ASSERT_EQ(actual.At(x, y), 0x77) << c.name << ": padding " << x << "," << y;
        }
    }
}

// A page of planes, each a gray page, lent a band at a time.
class PlanesSource : public Halftoner::BandSource
{
public:
    explicit PlanesSource(std::vector<GrayPage>& planes) : fPlanes(planes) {}

    uint32 MakeBand(int32 first, int32 count, int, PixelBuffer* planes) override
    {
        for (size_t p = 0; p < fPlanes.size(); ++p) {
            GrayPage& page = fPlanes[p];
            planes[p] = {&page.At(0, first), page.bytesPerRow, page.width + 1, count,
                         PixelLayout::kGray8};
        }
        return 0;
    }

    void BandHalftoned(int32, int32, int, const PixelBuffer*) override {}

private:
    std::vector<GrayPage>& fPlanes;
};

// Each band of each plane is white, black marks on white or gray noise, chosen at random,
// so that a band of black and white takes the error of a gray band above it beside planes
// of gray, and several planes of gray sweep together; every plane gets the dots it gets
// halftoned alone by the plain pass.
TEST(Halftoner, PlanesGetTheDotsOfEachPlaneHalftonedAlone)
{
    std::mt19937 random(7);
    for (int i = 0; i < 40; ++i) {
        const int32 w = 2 + int32(random() % 400);
        const int32 h = 2 + int32(random() % 80);
        const int planeCount = 2 + int(random() % 3);
        std::vector<GrayPage> planes(size_t(planeCount), GrayPage(w, h, int32(random() % 20)));
        for (GrayPage& plane : planes)
            for (int32 band = 0; band <= h; band += Halftoner::kBandRows) {
                const int kind = int(random() % 3);
                for (int32 y = band; y <= std::min(h, band + Halftoner::kBandRows - 1); ++y)
                    for (int32 x = 0; x <= w; ++x)
                        plane.At(x, y) = kind == 0   ? 0xFF
                                         : kind == 1 ? ((x / 3 + y) % 7 == 0 ? 0x00 : 0xFF)
                                                     : uint8(random());
            }
        std::vector<Page> expected;
        for (const GrayPage& plane : planes) {
            expected.emplace_back(w, h);
            expected.back().bytes = plane.Expanded(0x5A);
            ReferenceHalftone(expected.back());
        }
        for (int threads : {1, 2, 3, 8}) {
            std::vector<GrayPage> actual = planes;
            PlanesSource source(actual);
            ASSERT_EQ(Halftoner(w + 1, h + 1, planeCount, source).Run(threads), B_OK);
            for (int p = 0; p < planeCount; ++p)
                ASSERT_EQ(actual[size_t(p)].Expanded(0x5A), expected[size_t(p)].bytes)
                    << "page " << i << " (" << w << "x" << h << ") plane " << p << " on " << threads
                    << " threads";
        }
    }
}

class CountingListener : public Halftoner::RowListener
{
public:
    // Workers may call this at the same time, so the lock guards both containers. A row told twice
    // adds an entry to the vector, where a set would hide it.
    void RowHalftoned(int32 y, int worker) override
    {
        std::lock_guard lock(fLock);
        rows.push_back(y);
        workers.insert(worker);
    }
    std::mutex fLock;
    std::vector<int32> rows;
    std::set<int> workers;
};

TEST(Halftoner, TellsOfEveryProcessedRowOnce)
{
    Page page(300, 200);
    page.Fill(90, 90, 90, 0);
    CountingListener listener;
    Halftoner halftoner(page.Pixels());
    ASSERT_EQ(halftoner.Run(6, &listener), B_OK);
    // Rows can finish in varying order. Once sorted, 199 entries equal to 0 to 198 rule out a
    // missing or repeated row.
    std::sort(listener.rows.begin(), listener.rows.end());
    ASSERT_EQ(listener.rows.size(), 199u);
    for (int32 y = 0; y < 199; ++y)
        EXPECT_EQ(listener.rows[size_t(y)], y);
    for (int worker : listener.workers)
        EXPECT_TRUE(worker >= 0 && worker < 6);
}

} // namespace
