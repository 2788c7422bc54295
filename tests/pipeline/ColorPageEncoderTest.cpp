/*
 * Encodes made-up pages with ColorPageEncoder, reads the resulting commands back with
 * CommandStreamDecoder and checks which dots each ink plane received. A fixed sheet of colour
 * patches serves the tests of inks, grays and job settings, while random pages are compared with
 * reference planes built by a slower, simpler route. The encoder works on pixels the page object
 * owns, so that object must outlive it, and Encode() has to run before WritePage(). Planes are
 * numbered K, C, M, Y throughout, but the decoder keeps black apart and counts its colour rows
 * from cyan.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include <DataIO.h>
#include <Message.h>

#include "pipeline/BJCCommandWriter.h"
#include "pipeline/CartridgeChoice.h"
#include "pipeline/CollectedStream.h"
#include "pipeline/ColorPageEncoder.h"
#include "pipeline/CommandStreamDecoder.h"
#include "pipeline/JobPrintMode.h"
#include "pipeline/JobWriter.h"
#include "pipeline/ScanLinePacker.h"
#include "pipeline/private/Halftoner.h"

namespace
{

struct Rgb {
    uint8 red, green, blue;
};

// The colour test sheet: a row of patches, each kPatch dots wide and high, on a white page.
constexpr int32 kPatch = 32;
const Rgb kPatches[] = {
    {255, 0, 0}, {0, 255, 0},  {0, 0, 255},     {0, 255, 255},   {255, 0, 255},   {255, 255, 0},
    {0, 0, 0},   {64, 64, 64}, {128, 128, 128}, {192, 192, 192}, {255, 255, 255},
};
constexpr int32 kPatchCount = int32(std::size(kPatches));

// Width and height are one less than the pixel counts, as in a BRect: 32 * 11 + 2 = 354 stands for
// 355 columns, and 98 for 99 rows.
struct Sheet {
    // Bounds (0, 0, W, H) with a white margin of a patch above and below.
    int32 width = kPatch * kPatchCount + 2;
    int32 height = 3 * kPatch + 2;
    // Sized from width and height, so it must stay declared after them. The 0xFF fill makes the
    // whole page white.
    std::vector<unsigned char> bytes =
        std::vector<unsigned char>(size_t(width + 1) * size_t(height + 1) * 4, 0xFF);

    Sheet()
    {
        // Only rows 32 to 63 are painted. Column 70 falls in patch 70 / 32 = 2, the blue one.
        for (int32 y = kPatch; y < 2 * kPatch; ++y)
            for (int32 x = 0; x < kPatch * kPatchCount; ++x) {
                // Pixels are stored blue, green, red, and the fourth byte keeps its 0xFF.
                unsigned char* p = &bytes[(size_t(y) * size_t(width + 1) + size_t(x)) * 4];
                const Rgb& c = kPatches[x / kPatch];
                p[0] = c.blue;
                p[1] = c.green;
                p[2] = c.red;
            }
    }
    PixelBuffer Pixels() { return {bytes.data(), 4 * (width + 1), width + 1, height + 1}; }
};

// Dots of each plane (K, C, M, Y) within each patch.
using Coverage = std::vector<std::array<int, 4>>;

// Counts the set bits of each plane over all rows of the page. The highest bit is the leftmost
// dot: column 70 is bit 0x02 of byte 8 and counts for patch 2. The size check lets a plane's row
// be short or empty, which counts as no dots.
Coverage CoverageOf(const DecodedPage& page)
{
    Coverage coverage(kPatchCount, {0, 0, 0, 0});
    for (int32 y = 0; y < page.height; ++y) {
        std::vector<uint8> rows[4] = {page.Row(y), page.ColourRow(0, y), page.ColourRow(1, y),
                                      page.ColourRow(2, y)};
        for (int p = 0; p < 4; ++p)
            for (int32 x = 0; x < kPatch * kPatchCount && size_t(x / 8) < rows[p].size(); ++x)
                if (rows[p][size_t(x / 8)] & (0x80 >> (x % 8)))
                    ++coverage[size_t(x / kPatch)][size_t(p)];
    }
    return coverage;
}

// Prints the sheet and returns what the decoder made of it; bytes receives the raw stream, so that
// two runs can be compared byte for byte.
CollectedStream PrintSheet(const ColorPrinting& printing, int threads, std::vector<uint8>* bytes)
{
    Sheet sheet;
    BMallocIO output;
    BJCCommandWriter writer(&output);
    ColorPageEncoder encoder(sheet.Pixels(), printing);
    EXPECT_EQ(encoder.Encode(threads), B_OK);
    PrintMode mode;
    mode.color = printing;
    // The printer setup has to come before the page in the stream, and carries the same colour
    // settings the encoder was given.
    writer.InitPrinter(mode);
    encoder.WritePage(writer);
    const auto* data = static_cast<const uint8*>(output.Buffer());
    // Copied out because the output buffer goes away with this function.
    bytes->assign(data, data + output.BufferLength());
    CollectedStream collected;
    CommandStreamDecoder decoder(*bytes, &collected);
    EXPECT_EQ(decoder.Decode(), B_OK) << decoder.ErrorText();
    return collected;
}

// Values are positions in kPatches, so a name can index a Coverage; the two lists must keep the
// same order.
enum Patch { kRed, kGreen, kBlue, kCyan, kMagenta, kYellow, kBlack, kDark, kMid, kLight, kWhite };
// The order in which CoverageOf() numbers the planes.
enum Plane { K, C, M, Y };

TEST(ColorPageEncoderTest, EachPatchTakesItsOwnInksOnly)
{
    std::vector<uint8> bytes;
    const CollectedStream four = PrintSheet(ColorPrinting{}, 1, &bytes);
    ASSERT_EQ(four.pages.size(), 1u);
    const Coverage c = CoverageOf(four.pages[0]);
    // 32 * 32 = 1024, the count of a patch with every dot set.
    const int full = kPatch * kPatch;
    // Which planes each patch inks on a four-ink printer.
    const std::vector<std::pair<Patch, std::vector<Plane>>> inks = {
        {kRed, {M, Y}},  {kGreen, {C, Y}}, {kBlue, {C, M}}, {kCyan, {C}},
        {kMagenta, {M}}, {kYellow, {Y}},   {kBlack, {K}},   {kDark, {K}},
        {kMid, {K}},     {kLight, {K}},    {kWhite, {}},
    };
    for (const auto& [patch, planes] : inks) {
        for (int p = 0; p < 4; ++p) {
            // Checked in both directions: a listed plane must have dots and an unlisted one must
            // have none.
            const bool inked = std::find(planes.begin(), planes.end(), Plane(p)) != planes.end();
            EXPECT_EQ(c[patch][p] > 0, inked) << "patch " << patch << " plane " << p;
        }
    }
    EXPECT_EQ(c[kBlack][K], full);
    EXPECT_EQ(c[kCyan][C], full);
    // Grays darken along the ramp.
    EXPECT_GT(c[kDark][K], c[kMid][K]);
    EXPECT_GT(c[kMid][K], c[kLight][K]);
    // 128 is about half of 255, so about 512 of the 1024 dots are expected, give or take 51.
    EXPECT_NEAR(c[kMid][K], full / 2, full / 20);
}

TEST(ColorPageEncoderTest, ThreeInksPrintGraysNeutralWithinTheLimit)
{
    std::vector<uint8> bytes;
    // With this limit black should get about 1024 * 2 / 3 = 682 dots in each ink.
    const CollectedStream three = PrintSheet(ColorPrinting{InkSet::kThreeInks, 200}, 1, &bytes);
    const Coverage c = CoverageOf(three.pages[0]);
    for (Patch patch : {kBlack, kDark, kMid, kLight}) {
        EXPECT_EQ(c[patch][K], 0);
        // A neutral gray needs equal amounts of the three inks; halftoning each plane may make the
        // counts differ by up to 40 dots of 1024.
        EXPECT_NEAR(c[patch][C], c[patch][M], kPatch * kPatch / 25) << patch;
        EXPECT_NEAR(c[patch][M], c[patch][Y], kPatch * kPatch / 25) << patch;
    }
    // Black would take three full inks: the limit of two leaves two thirds of each.
    EXPECT_NEAR(c[kBlack][C], kPatch * kPatch * 2 / 3, kPatch * kPatch / 25);
    EXPECT_EQ(c[kWhite][C] + c[kWhite][M] + c[kWhite][Y], 0);
}

TEST(ColorPageEncoderTest, StreamIsTheSameAtAnyThreadCountAndCarriesThePrintMethod)
{
    std::vector<uint8> one, many;
    const CollectedStream first = PrintSheet(ColorPrinting{}, 1, &one);
    // Only the bytes of the second run matter, so its decoded stream is dropped.
    PrintSheet(ColorPrinting{}, 7, &many);
    EXPECT_EQ(one, many);
    std::string planes;
    bool printMethod = false;
    for (const StreamCommand& command : first.commands) {
        // Each such command overwrites the flag, so the last one in the stream decides.
        if (command.name == "ESC ( c")
            printMethod = command.detail.find("data 14 00 00") == 0;
        // "plane " is six characters long, so detail[6] is the plane's letter; the string collects
        // the letters in stream order.
        if (command.name == "ESC ( A" && command.detail.find("plane ") == 0)
            planes += command.detail[6];
    }
    EXPECT_TRUE(printMethod);
    // Rows of the red and black patches come in the printer's plane order, K C M Y, and
    // planes without dots are left out.
    EXPECT_NE(planes.find("KCMY"), std::string::npos);
    EXPECT_EQ(planes.find_first_not_of("KCMY"), std::string::npos);
}

// A null argument leaves its key out of the message altogether, which is how the cases below
// describe a setting that was never made.
BMessage CartridgeSettings(const char* cartridge, const char* mode, const char* inks)
{
    BMessage settings;
    if (cartridge != nullptr)
        settings.AddString(kCartridgeKey, cartridge);
    if (mode != nullptr)
        settings.AddString(kColorModeKey, mode);
    if (inks != nullptr)
        settings.AddString(kColorInksKey, inks);
    return settings;
}

TEST(ColorPageEncoderTest, TheCartridgeSaysWhatAJobPrintsWith)
{
    enum class Prints { kBlack, kColours, kGraysInColourInks, kRefused };
    // The ink list matters for monochrome jobs on a colour cartridge: with "cmyk" they use the
    // black ink, with "cmy" they have to mix their grays from the colours. A colour job on a black
    // cartridge and the unknown name "photo" are refused.
    const struct {
        const char* cartridge;
        const char* mode;
        const char* inks;
        Prints prints;
    } cases[] = {
        {nullptr, nullptr, "cmy", Prints::kBlack},
        {"black", nullptr, "cmy", Prints::kBlack},
        {"color", "monochrome", "cmyk", Prints::kBlack},
        {"color", nullptr, "cmy", Prints::kGraysInColourInks},
        {"color", "color", "cmy", Prints::kColours},
        {nullptr, "color", "cmy", Prints::kColours},
        {"black", "color", "cmyk", Prints::kRefused},
        {"photo", nullptr, "cmyk", Prints::kRefused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cartridge ? c.cartridge : "none") + " " +
                     (c.mode ? c.mode : "none") + " " + c.inks);
        const BMessage settings = CartridgeSettings(c.cartridge, c.mode, c.inks);
        const Cartridge* cartridge = nullptr;
        // Settings are checked first, and job_print_mode() is only asked about those that were
        // accepted.
        ASSERT_EQ(cartridge_of(settings, &cartridge),
                  c.prints == Prints::kRefused ? B_BAD_DATA : B_OK);
        if (c.prints == Prints::kRefused)
            continue;
        const PrintMode mode = job_print_mode(settings);
        // A job in black ink alone has no colour settings at all, so the optional is empty.
        ASSERT_EQ(mode.color.has_value(), c.prints != Prints::kBlack);
        if (mode.color) {
            // The cases that get this far with colour settings all list "cmy", hence three inks.
            EXPECT_EQ(mode.color->inks, InkSet::kThreeInks);
            EXPECT_EQ(mode.color->tones == PageTones::kGrays,
                      c.prints == Prints::kGraysInColourInks);
        }
    }
    BMessage wrongType;
    // A value of the wrong type is refused, unlike a missing one, which is accepted.
    wrongType.AddInt32(kCartridgeKey, 1);
    const Cartridge* cartridge = nullptr;
    EXPECT_EQ(cartridge_of(wrongType, &cartridge), B_BAD_DATA);
}

// A monochrome job on a colour cartridge without black prints the grays of its colours with
// all three inks alike: the red patch prints as a dark gray, not red.
TEST(ColorPageEncoderTest, AMonochromeJobOnAColourCartridgePrintsItsGraysWithAllThreeInks)
{
    Sheet sheet;
    BMallocIO output;
    BJCCommandWriter writer(&output);
    const PrintMode mode = job_print_mode(CartridgeSettings("color", nullptr, "cmy"));
    // JobWriter takes the page all the way to commands here, whereas PrintSheet() drives the
    // encoder itself.
    ASSERT_EQ(JobWriter::WritePage(sheet.Pixels(), CopyStart::kFirstPage, mode, writer), B_OK);
    const auto* data = static_cast<const uint8*>(output.Buffer());
    const std::vector<uint8> bytes(data, data + output.BufferLength());
    CollectedStream collected;
    CommandStreamDecoder decoder(bytes, &collected);
    ASSERT_EQ(decoder.Decode(), B_OK) << decoder.ErrorText();
    ASSERT_EQ(collected.pages.size(), 1u);
    const DecodedPage& page = collected.pages[0];
    // Equal dots in all three planes, row by row, leave no hue anywhere on the page.
    for (int32 y = 0; y < page.height; ++y) {
        EXPECT_EQ(page.ColourRow(0, y), page.ColourRow(1, y)) << y;
        EXPECT_EQ(page.ColourRow(1, y), page.ColourRow(2, y)) << y;
    }
    const Coverage c = CoverageOf(page);
    // Red and yellow take no cyan when printed in colour, so cyan dots here show that they were
    // turned into grays.
    for (Patch patch : {kRed, kBlue, kYellow, kBlack, kMid})
        EXPECT_GT(c[patch][C], 0) << patch;
    EXPECT_EQ(c[kRed][K] + c[kBlack][K], 0);
    EXPECT_EQ(c[kWhite][C], 0);
    EXPECT_GT(c[kDark][C], c[kLight][C]);
}

// A page of colour areas in runs of about a block, so that a band holds blocks that are
// white, black and white, gray, colour, and dark colour past the ink limit, and blocks
// that mix them.
struct ColourPage {
    // Rows get 0 to 2 spare bytes at random, so code that takes the row length for columns times
    // pixel size goes wrong. The byte count uses bytesPerRow, which must stay declared before it.
    ColourPage(int32 w, int32 h, PixelLayout layout, std::mt19937& random)
        : width(w), height(h), layout(layout),
          bytesPerRow(bytes_per_pixel(layout) * (w + 1) + int32(random() % 3)),
          bytes(size_t(bytesPerRow) * size_t(h + 1), 0x77)
    {
        int kind = 0;
        for (int32 y = 0; y <= h; ++y)
            for (int32 x = 0; x <= w; ++x) {
                // The kind is redrawn about once in 13 pixels and carries over from one row to the
                // next, which gives runs of uneven length.
                if (random() % 13 == 0)
                    kind = int(random() % 6);
                Paint(At(x, y), kind, random);
            }
    }

    // Kind 0 has no case and stays white. Kinds 1 and 5 both give black or white, and kind 4 gives
    // dark colours whose blue may reach 199.
    void Paint(unsigned char* pixel, int kind, std::mt19937& random) const
    {
        Rgb c{255, 255, 255};
        const auto any = [&] { return uint8(random()); };
        switch (kind) {
        case 1:
            c = random() % 2 ? Rgb{0, 0, 0} : c;
            break;
        case 2:
            c.red = c.green = c.blue = any();
            break;
        case 3:
            c = {any(), any(), any()};
            break;
        case 4:
            c = {uint8(random() % 40), uint8(random() % 40), uint8(random() % 200)};
            break;
        case 5:
            c.red = c.green = c.blue = random() % 2 ? 0 : 255;
            break;
        }
        // A gray page has a single byte per pixel, for which green is taken.
        if (layout == PixelLayout::kGray8) {
            pixel[0] = c.green;
            return;
        }
        // The fourth byte is random: if it influenced the dots, they would differ from the
        // reference, which never reads it.
        pixel[0] = c.blue, pixel[1] = c.green, pixel[2] = c.red, pixel[3] = uint8(random());
    }

    unsigned char* At(int32 x, int32 y)
    {
        return &bytes[size_t(y) * size_t(bytesPerRow) + size_t(bytes_per_pixel(layout) * x)];
    }
    // Made afresh on each call, so a copied page hands out its own bytes and not those of the
    // original.
    PixelBuffer Pixels() { return {bytes.data(), bytesPerRow, width + 1, height + 1, layout}; }

    int32 width, height;
    PixelLayout layout;
    int32 bytesPerRow;
    std::vector<unsigned char> bytes;
};

// Each plane's packed rows, K C M Y, by the plainest route: the whole page separated into
// four gray pages of the ink's absence, each halftoned alone on one thread.
std::array<std::vector<std::vector<uint8>>, 4> ReferencePlanes(ColourPage& page,
                                                               const ColorPrinting& printing)
{
    const ColorSeparation separation(printing);
    const int32 columns = page.width + 1, rows = page.height + 1;
    std::array<std::vector<std::vector<uint8>>, 4> packed;
    std::vector<unsigned char> planes[4];
    for (auto& plane : planes)
        plane.assign(size_t(columns) * size_t(rows), 0);
    for (int32 y = 0; y < rows; ++y)
        for (int32 x = 0; x < columns; ++x) {
            const unsigned char* p = page.At(x, y);
            uint8 ink[4];
            // A gray pixel is separated as a colour with three equal parts.
            if (page.layout == PixelLayout::kGray8)
                separation.Separate(p[0], p[0], p[0], ink);
            else
                separation.Separate(p[2], p[1], p[0], ink);
            // The halftoner takes gray levels, where 0 is black, so full ink of 255 is stored as 0
            // and no ink as 255.
            for (int i = 0; i < 4; ++i)
                planes[i][size_t(y) * size_t(columns) + size_t(x)] = uint8(255 - ink[i]);
        }
    // Takes the width in the BRect sense, one less than the number of columns.
    ScanLinePacker packer(columns - 1, PixelLayout::kGray8);
    for (int i = 0; i < 4; ++i) {
        const PixelBuffer plane{planes[i].data(), columns, columns, rows, PixelLayout::kGray8};
        // The dots replace the gray levels in the plane's own bytes, which the packer then reads.
        EXPECT_EQ(Halftoner(plane).Run(1), B_OK);
        for (int32 y = 0; y < plane.ProcessedRows(); ++y) {
            std::vector<uint8> row(size_t(packer.PackedLength()));
            packer.Pack(plane.Row(y), row.data());
            packed[size_t(i)].push_back(row);
        }
    }
    return packed;
}

// A decoded row as long as a packed one: the decoder's rows are as wide as the widest line.
std::vector<uint8> Resized(std::vector<uint8> row, size_t length)
{
    // The zeros added stand for dots that are not printed, so an empty row equals a packed row
    // without dots.
    row.resize(length, 0);
    return row;
}

// A preview's page holds the printed dots, each ink over white: a dot of black or of the ink
// that takes a colour away (yellow blue, magenta green, cyan red) leaves 00, else FF.
void ExpectPreviewShowsThePlanes(ColourPage preview, const ColorPrinting& printing,
                                 const std::array<std::vector<std::vector<uint8>>, 4>& planes)
{
    // The page was passed by value because kDots makes the encoder write the dots over its pixels;
    // the caller's page stays as it was.
    ColorPageEncoder encoder(preview.Pixels(), printing, ColorPageEncoder::PageAfterwards::kDots);
    ASSERT_EQ(encoder.Encode(3), B_OK);
    // Column 10, for instance, is bit 0x20 of byte 1.
    auto dot = [&](int plane, int32 x, int32 y) {
        return (planes[size_t(plane)][size_t(y)][size_t(x / 8)] & (0x80 >> (x % 8))) != 0;
    };
    // The page has height + 1 rows and width + 1 columns; the last two of each are not compared.
    for (int32 y = 0; y < preview.height - 1; ++y)
        for (int32 x = 0; x < preview.width - 1; ++x) {
            const unsigned char* pixel = preview.At(x, y);
            const bool black = dot(K, x, y);
            // In the page's byte order: blue, green, red. A yellow and a magenta dot without cyan
            // or black leave 00 00 FF, which is red.
            const unsigned char want[3] = {uint8(black || dot(Y, x, y) ? 0 : 255),
                                           uint8(black || dot(M, x, y) ? 0 : 255),
                                           uint8(black || dot(C, x, y) ? 0 : 255)};
            ASSERT_EQ(std::vector<uint8>(pixel, pixel + 3), std::vector<uint8>(want, want + 3))
                << x << "," << y;
        }
}

TEST(ColorPageEncoderTest, EachPlaneGetsTheDotsOfItsOwnSeparationHalftonedAlone)
{
    // The fixed seed gives the same pages on every run, so the page number in a failure message is
    // enough to find the case again.
    std::mt19937 random(20);
    const ColorPrinting printings[] = {{}, {InkSet::kThreeInks, 200}, {InkSet::kFourInks, 300}};
    for (int i = 0; i < 24; ++i) {
        // Sizes start at 2, which leaves at least one row to compare, and widths are mostly not
        // multiples of 8, so rows end within a byte.
        const int32 w = 2 + int32(random() % 400), h = 2 + int32(random() % 40);
        // Every fourth page is gray while the settings change with i % 3, so the 24 pages meet
        // each pairing of setting and i % 4 twice.
        const PixelLayout layout = i % 4 == 3 ? PixelLayout::kGray8 : PixelLayout::kBGRX32;
        const ColorPrinting& printing = printings[i % 3];
        ColourPage page(w, h, layout, random);
        const auto expected = ReferencePlanes(page, printing);
        for (int threads : {1, 2, 3, 8}) {
            // Each thread count starts from the same untouched pixels.
            ColourPage copy = page;
            ColorPageEncoder encoder(copy.Pixels(), printing);
            ASSERT_EQ(encoder.Encode(threads), B_OK);
            BMallocIO output;
            BJCCommandWriter writer(&output);
            encoder.WritePage(writer);
            std::vector<uint8> bytes(static_cast<const uint8*>(output.Buffer()),
                                     static_cast<const uint8*>(output.Buffer()) +
                                         output.BufferLength());
            CollectedStream stream;
            CommandStreamDecoder decoder(bytes, &stream);
            ASSERT_EQ(decoder.Decode(), B_OK) << decoder.ErrorText();
            ASSERT_EQ(stream.pages.size(), 1u);
            const DecodedPage& decoded = stream.pages[0];
            // Without kDots the encoder must not change the page, spare bytes at the row ends
            // included.
            ASSERT_EQ(copy.bytes, page.bytes) << "the page is left as it was";
            for (int32 y = 0; y < h - 1; ++y)
                for (int p = 0; p < 4; ++p) {
                    const std::vector<uint8>& want = expected[size_t(p)][size_t(y)];
                    // Black has its own accessor and ColourRow() starts at cyan, so plane p is
                    // colour row p - 1.
                    const std::vector<uint8> got =
                        Resized(p == 0 ? decoded.Row(y) : decoded.ColourRow(p - 1, y), want.size());
                    ASSERT_EQ(got, want) << "page " << i << " (" << w << "x" << h << ") plane " << p
                                         << " row " << y << " on " << threads;
                }
        }
        // The preview check reads three colour bytes per pixel, which a gray page does not have.
        if (layout == PixelLayout::kBGRX32)
            ExpectPreviewShowsThePlanes(page, printing, expected);
    }
}

} // namespace
