/*
 * Checks RasterFilter mostly byte for byte against the BJC driver. A page is drawn into a spool
 * file, the driver prints it into a recorded stream, and the page bitmap it rasterized is written
 * out as CUPS raster and run through the filter, which must send the same bytes. Tests of copies,
 * page memory and damage take the filter's own output for a single page as their reference, and
 * the 180 dpi test decodes the stream instead. Refused, cancelled and empty jobs must send nothing
 * at all.
 */
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include <Bitmap.h>
#include <DataIO.h>
#include <Errors.h>
#include <File.h>
#include <Message.h>
#include <Picture.h>
#include <SpoolFormat.h>
#include <View.h>
#include <gtest/gtest.h>

#include "cups/RasterFilter.h"
#include "models/BJC.h"
#include "pipeline/CartridgeChoice.h"
#include "pipeline/CollectedStream.h"
#include "pipeline/ColorMode.h"
#include "pipeline/CommandStreamDecoder.h"
#include "tests/cups/RasterStreams.h"
#include "tests/pipeline/RecordingStream.h"

namespace
{

using Bytes = RecordingStream::Bytes;

// A letter page at 360 dpi, 3060 by 3960 dots, as the driver and CUPS both size it.
constexpr unsigned kLetterWidth = 3060;
// At 360 dpi a point is 5 dots, so 792 points give 3960 rows. The crops below turn points into
// dots by the same factor.
constexpr unsigned kLetterHeight = 3960;

// A spool file holding one page record with one letter-sized picture.
class SpoolPage
{
public:
    explicit SpoolPage(const std::function<void(BView*)>& draw)
    {
        char pattern[] = "/tmp/stipple-filter-XXXXXX";
        // mkstemp fills in the X characters in place, so the path can be copied only after this
        // call. The descriptor serves only to claim the name and is closed at once, because BFile
        // opens the file again by its path.
        const int fd = mkstemp(pattern);
        if (fd >= 0)
            close(fd);
        fPath = pattern;
        file.SetTo(fPath.c_str(), B_READ_WRITE | B_ERASE_FILE);

        BPicture picture;
        BView recorder(BRect(0, 0, 612, 792), "recorder", 0, 0);
        recorder.BeginPicture(&picture);
        draw(&recorder);
        recorder.EndPicture();
        // The picture count goes ahead of the pictures and has to match the number of WritePicture
        // calls, here one. The checks are EXPECT and not ASSERT because ASSERT returns from the
        // function, which a constructor does not allow.
        BSpoolWriter writer(&file);
        EXPECT_EQ(writer.WritePictureCount(1), B_OK);
        EXPECT_EQ(writer.WritePicture({BPoint(0, 0), BRect(0, 0, 612, 792)}, picture), B_OK);
    }
    // This body runs before the members are destroyed, so the name goes while the BFile is still
    // open. The system keeps the data until the last descriptor closes.
    ~SpoolPage() { unlink(fPath.c_str()); }

    BFile file;

private:
    std::string fPath;
};

// The shapes keep clear of every crop used with them. They span 20 to 590 points across and 72 to
// 760 down, while the printable area runs from 10 to 602 and from 9 to 772, and the lopsided crop
// starts at 60 points. A crop therefore loses only white, which is what lets a cropped page give
// the same bytes as the whole sheet. Keep to these bounds when adding a shape.
void draw_shapes(BView* view)
{
    view->SetHighColor(0, 0, 0);
    view->FillRect(BRect(72, 72, 300, 200));
    view->SetHighColor(128, 128, 128);
    view->FillRect(BRect(100, 300, 500, 600));
    view->SetHighColor(40, 40, 40);
    view->FillRect(BRect(20, 700, 590, 760));
}

// Primaries, secondaries, black and a gray, each a patch of its own.
void draw_colours(BView* view)
{
    const rgb_color colours[] = {{255, 0, 0, 255},   {0, 255, 0, 255},    {0, 0, 255, 255},
                                 {0, 255, 255, 255}, {255, 0, 255, 255},  {255, 255, 0, 255},
                                 {0, 0, 0, 255},     {128, 128, 128, 255}};
    // Each patch is 60 points high with a 20 point gap below it. The eighth starts at 40 + 7 * 80
    // = 600 and ends at 660, so all of them lie inside the printable area that the colour test
    // crops to.
    float top = 40;
    for (const rgb_color& colour : colours) {
        view->SetHighColor(colour);
        view->FillRect(BRect(60, top, 400, top + 60));
        top += 80;
    }
}

// The bitmap and the bytes come from two separate steps. The bitmap is rasterized without the
// job's settings, so it stays at 360 dpi and in its plain tones even when the bytes are for
// another resolution, medium or cartridge.
struct DriverPage {
    Bytes bytes;                     // what the driver sends for the page as page 1
    std::vector<unsigned char> gray; // its page bitmap as gray, kLetterWidth by kLetterHeight
    std::vector<unsigned char> rgb;  // and as RGB, three bytes a pixel
};

// Rasterizes the page once for its pixels, then prints it through a recording stream for its
// bytes. The pixels serve as the filter's input and the bytes as the answer expected of it.
DriverPage print_with_driver(SpoolPage& spool, const BMessage& settings = BMessage())
{
    DriverPage page;
    BJC printer;
    // The BFile has one position, which writing the spool data has moved on, and a page may be
    // printed several times from the same SpoolPage. It is therefore rewound before each of the
    // two reads.
    spool.file.Seek(0, SEEK_MODE_SET);
    EXPECT_EQ(printer.RasterizePage(&spool.file, nullptr), B_OK);
    const BBitmap* bitmap = printer.page_bitmap;
    // Settings with no colour mode promise a page without colour, which the loop below verifies
    // pixel by pixel. Medium, quality, resolution or cartridge alone do not lift that check.
    const bool colour = settings.HasString(kColorModeKey);
    page.gray.resize(size_t(kLetterWidth) * kLetterHeight);
    page.rgb.resize(page.gray.size() * 3);
    for (unsigned y = 0; y < kLetterHeight; y++) {
        const auto* row = static_cast<const unsigned char*>(bitmap->Bits()) +
                          size_t(y) * size_t(bitmap->BytesPerRow());
        for (unsigned x = 0; x < kLetterWidth; x++) {
            if (!colour) {
                EXPECT_TRUE(row[4 * x] == row[4 * x + 1] && row[4 * x] == row[4 * x + 2]);
            }
            const size_t pixel = size_t(y) * kLetterWidth + x;
            // With three equal channels any one of them is the gray value. For a colour job this
            // holds the blue channel alone, so such tests use rgb instead.
            page.gray[pixel] = row[4 * x];
            // The bitmap stores blue, green, red and a fourth byte, while the raster wants red
            // first. A pure red pixel stored as 0, 0, 255 becomes 255, 0, 0 here.
            page.rgb[3 * pixel] = row[4 * x + 2];
            page.rgb[3 * pixel + 1] = row[4 * x + 1];
            page.rgb[3 * pixel + 2] = row[4 * x];
        }
    }
    RecordingStream stream;
    printer.transport_stream = &stream;
    spool.file.Seek(0, SEEK_MODE_SET);
    // PrintPage takes a pointer to settings it could change, so it gets a copy and the caller's
    // message stays as it was.
    BMessage jobSettings(settings);
    EXPECT_EQ(printer.PrintPage(&spool.file, &jobSettings, 1, 1), 0);
    // The stream is declared after the printer and so is destroyed before it. Clearing the pointer
    // keeps the printer's destructor from finding a stream that is gone.
    printer.transport_stream = nullptr;
    page.bytes = stream.AllBytes();
    return page;
}

// The part of a gray (or, with three bytes a pixel, RGB) page from left, top, width by
// height.
std::vector<unsigned char> crop(const std::vector<unsigned char>& page, unsigned left, unsigned top,
                                unsigned width, unsigned height, unsigned bytesPerPixel = 1)
{
    std::vector<unsigned char> part;
    for (unsigned y = top; y < top + height; y++) {
        // Rows of the page are always kLetterWidth pixels long, whatever is cut from them. For a
        // gray page with left 50 and top 45 the first row starts at 45 * 3060 + 50 = 137750; with
        // three bytes a pixel that offset is tripled.
        const auto row = page.begin() + long((size_t(y) * kLetterWidth + left) * bytesPerPixel);
        part.insert(part.end(), row, row + long(width * bytesPerPixel));
    }
    return part;
}

// Works on its own copy of the header and leaves size, resolution and offsets alone. The row
// length has to follow the new pixel size: 30 pixels across need 90 bytes.
cups_page_header2_t rgb_header(cups_page_header2_t header)
{
    header.cupsColorSpace = CUPS_CSPACE_RGB;
    header.cupsBitsPerPixel = 24;
    header.cupsBytesPerLine = header.cupsWidth * 3;
    header.cupsNumColors = 3;
    return header;
}

// The outcome of one whole job: the status that ended it, all bytes sent up to then, and the
// filter's text for a failure.
struct FilterRun {
    status_t status;
    Bytes bytes;
    std::string problem;
};

FilterRun run_filter(const std::vector<unsigned char>& raster, FilterJob job = {})
{
    BMemoryIO input(raster.data(), raster.size());
    RecordingStream output;
    RasterFilter filter(&input, &output, job);
    status_t status;
    // Each call prints one page, and any status but B_OK ends the job. Running out of pages is the
    // normal end.
    while ((status = filter.PrintNextPage()) == B_OK) {
    }
    // Finish is called only after the last page was read, and its status then becomes the result.
    // After an error or a cancellation it is left out, so the status that stopped the job is the
    // one returned.
    if (status == RasterReader::kNoMorePages)
        status = filter.Finish();
    return {status, output.AllBytes(), filter.Problem()};
}

// The filter sent the driver's bytes, and they have colour planes.
void expect_drivers_colour_bytes(const FilterRun& run, const Bytes& driverBytes)
{
    // A failed ASSERT leaves only this helper, and the calling test goes on with its next case.
    ASSERT_EQ(run.status, B_OK) << run.problem;
    EXPECT_TRUE(run.bytes == driverBytes);
    CollectedStream received;
    CommandStreamDecoder decoder(run.bytes, &received);
    ASSERT_EQ(decoder.Decode(), B_OK) << decoder.ErrorText();
    // Equal bytes alone would also be seen if both sides had printed in black only, so the stream
    // is decoded to make sure that the first page has lines in its first colour plane.
    EXPECT_FALSE(received.pages.at(0).colourLines[0].empty());
}

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The variable is set before each test body, so it is in place before any printer or recording
// view is created. The last argument replaces a value that the environment may already hold.
class RasterFilterTest : public testing::Test
{
protected:
    void SetUp() override { setenv("STIPPLE_DISPLAY", "headless", 1); }
};

} // namespace

TEST_F(RasterFilterTest, SendsTheDriversBytesForTheSamePageBitmapWhereverCupsCropsIt)
{
    SpoolPage spool(draw_shapes);
    const DriverPage driver = print_with_driver(spool);
    // Guards the comparisons below: two empty or nearly empty streams would match without proving
    // anything.
    ASSERT_GT(driver.bytes.size(), 1000u);

    // Tells which header fields carry the crop's offset. With kMarginsOnly the imaging box is
    // zeroed further down, so the filter must place the page by what else the header says.
    enum class Offset { kImagingBox, kMarginsOnly };
    struct Crop {
        const char* name;
        unsigned left, top, right, bottom;
        Offset offset;
    };
    // The whole sheet, the PPDs' printable area (10, 9, 10 and 20 points) said by the
    // imaging box or by the margins alone, and a lopsided one.
    const Crop crops[] = {
        {"whole sheet", 0, 0, 0, 0, Offset::kImagingBox},
        {"printable area", 50, 45, 50, 100, Offset::kImagingBox},
        {"printable area by its margins", 50, 45, 50, 100, Offset::kMarginsOnly},
        {"lopsided", 5, 300, 0, 1, Offset::kImagingBox},
    };
    for (const Crop& c : crops) {
        SCOPED_TRACE(c.name);
        // The crop's sides are in dots, so 10 points are 50 and 20 points are 100. The printable
        // area is then 3060 - 50 - 50 = 2960 wide and 3960 - 45 - 100 = 3815 high.
        const unsigned width = kLetterWidth - c.left - c.right;
        const unsigned height = kLetterHeight - c.top - c.bottom;
        cups_page_header2_t header =
            RasterStream::GrayHeader(width, height, 612, 792, c.left, c.top);
        if (c.offset == Offset::kMarginsOnly)
            std::memset(header.cupsImagingBBox, 0, sizeof(header.cupsImagingBBox));
        RasterStream stream(CUPS_RASTER_WRITE_COMPRESSED);
        stream.Page(header, crop(driver.gray, c.left, c.top, width, height));
        const FilterRun run = run_filter(stream.Bytes());
        ASSERT_EQ(run.status, B_OK) << run.problem;
        EXPECT_TRUE(run.bytes == driver.bytes);
    }
}

// The PPD's MediaType and cupsPrintQuality give the driver's bytes for the same medium and
// quality: the print method and the medium's tone curve. Plain and Normal are the defaults
// and keep the stream as it was.
TEST_F(RasterFilterTest, MediaTypeAndQualityGiveTheDriversBytesForThem)
{
    SpoolPage spool(draw_shapes);
    const DriverPage plain = print_with_driver(spool);
    struct Case {
        const char* media;
        const char* quality;
    };
    const Case cases[] = {{"coated", "High"},
                          {"plain", "Draft"},
                          {"transparency", "Normal"},
                          {"glossy-film", "Normal"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.media) + " " + c.quality);
        BMessage settings;
        // The default medium and quality are left out of the driver's settings but still named in
        // the filter's job. This also checks that the filter takes the names plain and Normal for
        // the defaults.
        if (strcmp(c.media, "plain") != 0)
            settings.AddString("media_type", c.media);
        if (strcmp(c.quality, "Normal") != 0)
            settings.AddString("print_quality", c.quality);
        const DriverPage driver = print_with_driver(spool, settings);
        // If a setting changed nothing in the driver's stream, the filter could ignore it and
        // still pass, so each case has to differ from the plain page.
        EXPECT_FALSE(driver.bytes == plain.bytes);
        RasterStream stream(CUPS_RASTER_WRITE_COMPRESSED);
        // The raster is the plain page in every case. Whatever sets the expected bytes apart has
        // to come from the job's medium and quality.
        stream.Page(RasterStream::GrayHeader(kLetterWidth, kLetterHeight, 612, 792, 0, 0),
                    plain.gray);
        FilterJob job;
        job.mediaType = c.media;
        job.quality = c.quality;
        const FilterRun run = run_filter(stream.Bytes(), job);
        ASSERT_EQ(run.status, B_OK) << run.problem;
        EXPECT_TRUE(run.bytes == driver.bytes);
    }
    FilterJob defaults;
    defaults.mediaType = "plain";
    defaults.quality = "Normal";
    RasterStream stream(CUPS_RASTER_WRITE_COMPRESSED);
    stream.Page(RasterStream::GrayHeader(kLetterWidth, kLetterHeight, 612, 792, 0, 0), plain.gray);
    EXPECT_TRUE(run_filter(stream.Bytes(), defaults).bytes == plain.bytes);
}

// A job at the PPD's 180 dpi takes raster at 180 dpi and says so to the printer; its page
// keeps its place on the sheet.
TEST_F(RasterFilterTest, PrintsAtTheResolutionTheJobChose)
{
    // A black square an inch from the left and the top of a letter sheet, at 180 dpi.
    std::vector<unsigned char> sheet(size_t(1530) * 1980, 0xFF);
    for (unsigned y = 180; y < 360; y++)
        std::memset(&sheet[size_t(y) * 1530 + 180], 0, 180);
    cups_page_header2_t header = RasterStream::GrayHeader(1530, 1980);
    header.HWResolution[0] = header.HWResolution[1] = 180;
    std::memset(header.cupsImagingBBox, 0, sizeof(header.cupsImagingBBox));
    RasterStream stream(CUPS_RASTER_WRITE_COMPRESSED);
    stream.Page(header, sheet);
    FilterJob job;
    job.xres = job.yres = 180;
    const FilterRun run = run_filter(stream.Bytes(), job);
    ASSERT_EQ(run.status, B_OK) << run.problem;
    CollectedStream received;
    CommandStreamDecoder decoder(run.bytes, &received);
    ASSERT_EQ(decoder.Decode(), B_OK) << decoder.ErrorText();
    ASSERT_EQ(received.pages.size(), 1u);
    EXPECT_EQ(received.pages[0].xres, 180);
    EXPECT_EQ(received.pages[0].yres, 180);
    // The square's first row, and its first dot, an inch in (the tone curve leaves black
    // black and solid).
    const DecodedPage& page = received.pages[0];
    ASSERT_FALSE(page.lines.empty());
    EXPECT_EQ(page.lines.front().row, 180);
    // A set bit is a black dot and the highest bit is the leftmost. Dot 180 falls in byte 180 / 8
    // = 22 as its fifth dot, so that byte has four white dots and then four black ones, 0x0F.
    EXPECT_EQ(page.lines.front().bits[21], 0x00); // dots 168 to 175
    EXPECT_EQ(page.lines.front().bits[22], 0x0F); // 176 to 183
    EXPECT_EQ(page.lines.front().bits[23], 0xFF);

    // The same raster under a job that chose no resolution: the default is 360 dpi, and raster at
    // 180 is refused rather than scaled.
    const FilterRun refused = run_filter(stream.Bytes());
    EXPECT_EQ(refused.status, B_NOT_SUPPORTED);
    EXPECT_NE(refused.problem.find("this printer prints at 360 dpi"), std::string::npos)
        << refused.problem;
}

// RGB raster prints in colour with the model's inks, the driver's bytes for a colour job of
// the same page bitmap, wherever CUPS crops it; gray raster on the same colour model prints
// as it always has.
TEST_F(RasterFilterTest, RgbRasterPrintsTheDriversColourJobWithTheModelsInks)
{
    SpoolPage spool(draw_colours);
    struct Case {
        ModelInks model;
        InkSet inks;
        unsigned left, top, right, bottom;
    };
    const Case cases[] = {
        {ModelInks::kFourColour, InkSet::kFourInks, 0, 0, 0, 0},
        {ModelInks::kFourColour, InkSet::kFourInks, 50, 45, 50, 100},
        {ModelInks::kThreeColour, InkSet::kThreeInks, 50, 45, 50, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(model_inks_name(c.model)) + " cropped by " +
                     std::to_string(c.left));
        // The driver is told the inks through its settings, the filter through the model in its
        // job. The cases pair the two so that both sides print with the same set.
        BMessage settings;
        set_color_mode(&settings, ColorMode::kColor);
        set_color_inks(&settings, c.inks);
        const DriverPage driver = print_with_driver(spool, settings);
        const unsigned width = kLetterWidth - c.left - c.right;
        const unsigned height = kLetterHeight - c.top - c.bottom;
        const cups_page_header2_t header =
            RasterStream::GrayHeader(width, height, 612, 792, c.left, c.top);
        RasterStream stream(CUPS_RASTER_WRITE_COMPRESSED);
        stream.Page(rgb_header(header), crop(driver.rgb, c.left, c.top, width, height, 3));
        FilterJob job;
        job.inks = c.model;
        expect_drivers_colour_bytes(run_filter(stream.Bytes(), job), driver.bytes);
    }

    SpoolPage grayPage(draw_shapes);
    const DriverPage gray = print_with_driver(grayPage);
    RasterStream stream(CUPS_RASTER_WRITE_COMPRESSED);
    stream.Page(RasterStream::GrayHeader(kLetterWidth, kLetterHeight), gray.gray);
    // The model alone does not turn on colour. The raster is gray, so the stream must equal the
    // driver's for settings without a colour mode.
    FilterJob colourModel;
    colourModel.inks = ModelInks::kFourColour;
    EXPECT_TRUE(run_filter(stream.Bytes(), colourModel).bytes == gray.bytes);
}

// A job at the PPD's 720x360dpi takes raster of twice the columns and sends the driver's
// bytes for a page it prints at 720 x 360 dpi (drawn at 360 and widened), its page in the
// same place on the sheet; raster at 360 dpi is refused for it.
TEST_F(RasterFilterTest, PrintsAt720By360TheDriversBytes)
{
    SpoolPage spool(draw_shapes);
    const DriverPage narrow = print_with_driver(spool);
    BMessage settings;
    settings.AddInt64("xres", 720);
    settings.AddInt64("yres", 360);
    const DriverPage driver = print_with_driver(spool, settings);
    // The printable area of the PPDs, 10 points from the sides and 9 from the top.
    const unsigned left = 50, top = 45, width = kLetterWidth - 100, height = kLetterHeight - 145;
    // Each pixel is doubled across and rows are not repeated, so a row of 2960 gray bytes becomes
    // 5920.
    std::vector<unsigned char> wide;
    for (unsigned char gray : crop(narrow.gray, left, top, width, height))
        wide.insert(wide.end(), {gray, gray});
    cups_page_header2_t header = RasterStream::GrayHeader(width, height, 612, 792, left, top);
    // Only the horizontal resolution and the two row sizes change. The offsets were given to
    // GrayHeader as 360 dpi dots and stay as they are, since the sheet in points is the same.
    header.HWResolution[0] = 720;
    header.cupsWidth = header.cupsBytesPerLine = 2 * width;
    RasterStream stream(CUPS_RASTER_WRITE_COMPRESSED);
    stream.Page(header, wide);
    FilterJob job;
    // Only xres is set; yres keeps its default, which matches the raster's 360 rows to the inch.
    job.xres = 720;
    const FilterRun run = run_filter(stream.Bytes(), job);
    ASSERT_EQ(run.status, B_OK) << run.problem;
    EXPECT_TRUE(run.bytes == driver.bytes);

    RasterStream at360(CUPS_RASTER_WRITE_COMPRESSED);
    at360.Page(RasterStream::GrayHeader(kLetterWidth, kLetterHeight), narrow.gray);
    const FilterRun refused = run_filter(at360.Bytes(), job);
    EXPECT_EQ(refused.status, B_NOT_SUPPORTED);
    EXPECT_NE(refused.problem.find("prints at 720x360 dpi only"), std::string::npos)
        << refused.problem;
}

// The PPD's Cartridge: on a colour cartridge without black a gray page prints the driver's
// bytes for the same cartridge, its grays in the three colour inks; the black cartridge keeps
// a gray page's bytes and refuses RGB raster, as it does a cartridge no model takes.
TEST_F(RasterFilterTest, TheCartridgeGivesTheDriversBytesAndRefusesColourOnBlack)
{
    SpoolPage grayPage(draw_shapes);
    BMessage composite;
    composite.AddString(kCartridgeKey, "color");
    set_color_inks(&composite, InkSet::kThreeInks);
    const DriverPage driver = print_with_driver(grayPage, composite);
    const DriverPage black = print_with_driver(grayPage);
    RasterStream grayStream(CUPS_RASTER_WRITE_COMPRESSED);
    // One raster serves both cartridges, because the driver's bitmap is taken before the cartridge
    // setting comes into play. Only job.cartridge differs between the two runs.
    grayStream.Page(RasterStream::GrayHeader(kLetterWidth, kLetterHeight), driver.gray);
    FilterJob job;
    job.inks = ModelInks::kThreeColour;
    job.cartridge = "color";
    expect_drivers_colour_bytes(run_filter(grayStream.Bytes(), job), driver.bytes);
    job.cartridge = "black";
    EXPECT_TRUE(run_filter(grayStream.Bytes(), job).bytes == black.bytes);

    SpoolPage colourPage(draw_colours);
    BMessage colourSettings;
    set_color_mode(&colourSettings, ColorMode::kColor);
    const DriverPage rgb = print_with_driver(colourPage, colourSettings);
    RasterStream rgbStream(CUPS_RASTER_WRITE_COMPRESSED);
    rgbStream.Page(rgb_header(RasterStream::GrayHeader(kLetterWidth, kLetterHeight)), rgb.rgb);
    const std::pair<const char*, const char*> refused[] = {
        {"black", "The black cartridge prints no colour"},
        {"photo", "There is no cartridge \"photo\""},
    };
    // A model with colour inks is chosen so that the refusal can come only from the cartridge and
    // not from a printer of black only.
    job.inks = ModelInks::kFourColour;
    for (const auto& [cartridge, problem] : refused) {
        job.cartridge = cartridge;
        const FilterRun run = run_filter(rgbStream.Bytes(), job);
        EXPECT_EQ(run.status, B_NOT_SUPPORTED);
        EXPECT_TRUE(run.bytes.empty());
        EXPECT_NE(run.problem.find(problem), std::string::npos) << run.problem;
    }
}

// Builds the expected stream for each case out of pieces cut from single-page jobs, so the order
// of pages and repeated initialisations can be compared exactly.
TEST_F(RasterFilterTest, CopiesRepeatPagesOrTheWholeJobWithTheHeaderHavingTheLastWord)
{
    const auto first = gray_pattern(300, 200, 0);
    const auto second = gray_pattern(300, 200, 2);
    // A copy count of 0 in the header leaves the choice to the job. Any other count wins over the
    // job's, including 1, which stops a job of two collated copies from being repeated.
    auto page = [](const std::vector<unsigned char>& pixels, unsigned copies = 1,
                   unsigned collate = 0) {
        cups_page_header2_t header = RasterStream::GrayHeader(300, 200, 60, 40);
        header.NumCopies = copies;
        header.Collate = collate != 0 ? CUPS_TRUE : CUPS_FALSE;
        return std::make_pair(header, pixels);
    };
    auto raster =
        [](std::initializer_list<std::pair<cups_page_header2_t, std::vector<unsigned char>>>
               pages) {
            RasterStream stream(CUPS_RASTER_WRITE);
            for (const auto& [header, pixels] : pages)
                stream.Page(header, pixels);
            return stream.Bytes();
        };
    // Each page alone, its bytes after the printer's initialisation.
    const Bytes one = run_filter(raster({page(first)})).bytes;
    const Bytes two = run_filter(raster({page(second)})).bytes;
    // Both start with the printer's initialisation, 34 bytes.
    ASSERT_GT(one.size(), 34u);
    // The initialisation is cut off because it comes once for each run through the document, not
    // once a page. Two collated copies need it twice, while three uncollated copies of two pages
    // need it once.
    const Bytes init(one.begin(), one.begin() + 34);
    ASSERT_TRUE(std::equal(init.begin(), init.end(), two.begin()));
    const Bytes p1(one.begin() + 34, one.end()), p2(two.begin() + 34, two.end());

    FilterJob collated;
    collated.copies = 2;
    collated.collation = Collation::kCollated;
    // Only the count is set here: the default collation repeats each page in place before the next
    // one.
    FilterJob uncollated;
    uncollated.copies = 3;
    struct Case {
        const char* name;
        std::vector<unsigned char> raster;
        FilterJob job;
        Bytes expected;
    };
    const Case cases[] = {
        {"uncollated from the job", raster({page(first, 0), page(second, 0)}), uncollated,
         concat({init, p1, p1, p1, p2, p2, p2})},
        {"collated from the job", raster({page(first, 0), page(second, 0)}), collated,
         concat({init, p1, p2, init, p1, p2})},
        {"header: copies already made", raster({page(first, 1), page(second, 1)}), collated,
         concat({init, p1, p2})},
        {"header: two collated", raster({page(first, 2, 1), page(second, 2, 1)}), FilterJob{},
         concat({init, p1, p2, init, p1, p2})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FilterRun run = run_filter(c.raster, c.job);
        ASSERT_EQ(run.status, B_OK) << run.problem;
        EXPECT_TRUE(run.bytes == c.expected);
    }
}

// Pages in flight keep their memory from page to page: a small page placed off its sheet's
// corner after black pages of a larger sheet prints as it does alone, white around it.
TEST_F(RasterFilterTest, EachPagePrintsAsItDoesAloneWhateverCameBefore)
{
    // 400 by 300 dots fill a sheet of 80 by 60 points completely, so no white is left in the page.
    // The small page covers only dots 20 to 119 across and 10 to 89 down of a 200 by 150 dot
    // sheet, and black left around it would show in its bytes.
    const auto black = std::make_pair(RasterStream::GrayHeader(400, 300, 80, 60),
                                      std::vector<unsigned char>(400 * 300, 0x00));
    const auto small =
        std::make_pair(RasterStream::GrayHeader(100, 80, 40, 30, 20, 10), gray_pattern(100, 80, 1));
    auto print = [](std::initializer_list<std::pair<cups_page_header2_t, Bytes>> pages) {
        RasterStream stream(CUPS_RASTER_WRITE);
        for (const auto& [header, pixels] : pages)
            stream.Page(header, pixels);
        const FilterRun run = run_filter(stream.Bytes());
        EXPECT_EQ(run.status, B_OK) << run.problem;
        return run.bytes;
    };
    const Bytes blackAlone = print({black});
    const Bytes smallAlone = print({small});
    const Bytes blackPage(blackAlone.begin() + 34, blackAlone.end());
    const Bytes smallPage(smallAlone.begin() + 34, smallAlone.end());
    // Only the first page keeps its 34 bytes of initialisation, as all four belong to one job.
    EXPECT_TRUE(print({black, black, small, small}) ==
                concat({blackAlone, blackPage, smallPage, smallPage}));
}

TEST_F(RasterFilterTest, RefusesRasterItCannotPrintAndSendsNothing)
{
    // Starts from a header the filter would accept, 30 by 20 dots on a sheet of 6 by 4 points, and
    // lets each case change it. The pixels are sized after the change, so the stream has as many
    // bytes as its header announces.
    auto raster = [](std::function<void(cups_page_header2_t&)> change) {
        cups_page_header2_t header = RasterStream::GrayHeader(30, 20, 6, 4);
        change(header);
        RasterStream stream(CUPS_RASTER_WRITE);
        stream.Page(header, std::vector<unsigned char>(size_t(header.cupsBytesPerLine) * 20));
        return stream.Bytes();
    };
    struct Case {
        const char* name;
        std::vector<unsigned char> raster;
        status_t status;
        const char* problem;
    };
    const Case cases[] = {
        {"300 dpi", raster([](auto& h) { h.HWResolution[0] = h.HWResolution[1] = 300; }),
         B_NOT_SUPPORTED, "300x300 dpi"},
        {"360 by 180 dpi", raster([](auto& h) { h.HWResolution[1] = 180; }), B_NOT_SUPPORTED,
         "360x180 dpi"},
        {"RGB on a printer of black only", raster([](auto& h) { h = rgb_header(h); }),
         B_NOT_SUPPORTED, "this printer prints black only"},
        {"16-bit RGB", raster([](auto& h) {
             // The sizes are kept consistent, 30 pixels of 6 bytes making 180, so the refusal is
             // for the format and not for a wrong row length. The CMYK case does the same with 30
             // * 4 = 120.
             h = rgb_header(h);
             h.cupsBitsPerColor = 16;
             h.cupsBitsPerPixel = 48;
             h.cupsBytesPerLine = 180;
         }),
         B_NOT_SUPPORTED, "not 8-bit gray or RGB"},
        {"CMYK", raster([](auto& h) {
             h = rgb_header(h);
             h.cupsColorSpace = CUPS_CSPACE_CMYK;
             h.cupsBitsPerPixel = 32;
             h.cupsBytesPerLine = 120;
         }),
         B_NOT_SUPPORTED, "not 8-bit gray or RGB"},
        {"RGB rows a byte short", raster([](auto& h) {
             h = rgb_header(h);
             h.cupsBytesPerLine = 89;
         }),
         B_BAD_DATA, "damaged"},
        {"a sheet too large", raster([](auto& h) { h.cupsPageSize[0] = 7000; }), B_BAD_DATA,
         "too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FilterRun run = run_filter(c.raster);
        EXPECT_EQ(run.status, c.status);
        // The header has to be checked before the first byte goes out: a refused page must not
        // leave even the initialisation with the printer.
        EXPECT_TRUE(run.bytes.empty());
        EXPECT_NE(run.problem.find(c.problem), std::string::npos) << run.problem;
    }
}

// A page selection outside the document reaches the filter as a raster of no pages.
TEST_F(RasterFilterTest, ARasterOfNoPagesIsAJobWithNothingToPrint)
{
    FilterJob collated;
    collated.copies = 2;
    collated.collation = Collation::kCollated;
    // The collated job is tried as well because it repeats the whole document. With no page in it
    // there is nothing to repeat and no initialisation to send.
    for (const FilterJob& job : {FilterJob{}, collated}) {
        const FilterRun run = run_filter(RasterStream(CUPS_RASTER_WRITE).Bytes(), job);
        EXPECT_EQ(run.status, B_OK) << run.problem;
        EXPECT_TRUE(run.bytes.empty());
    }
}

TEST_F(RasterFilterTest, DamagedOrCancelledJobsSendOnlyTheWholePagesBeforeIt)
{
    RasterStream one(CUPS_RASTER_WRITE);
    one.Page(RasterStream::GrayHeader(300, 200, 60, 40), gray_pattern(300, 200));
    const Bytes firstPage = run_filter(one.Bytes()).bytes;

    RasterStream two(CUPS_RASTER_WRITE);
    two.Page(RasterStream::GrayHeader(300, 200, 60, 40), gray_pattern(300, 200))
        .Page(RasterStream::GrayHeader(300, 200, 60, 40), gray_pattern(300, 200, 1));
    std::vector<unsigned char> cut = two.Bytes();
    // A raw gray row of this page is 300 bytes, so the cut removes exactly the last row of the
    // second page. The first 199 rows arrive intact, and still nothing of that page may be sent.
    cut.resize(cut.size() - 300);
    const FilterRun damaged = run_filter(cut);
    EXPECT_EQ(damaged.status, B_BAD_DATA);
    EXPECT_NE(damaged.problem.find("ends inside a page"), std::string::npos) << damaged.problem;
    EXPECT_TRUE(damaged.bytes == firstPage);

    // The flag is already set when the job starts, so the filter has to look at it before its
    // first page. The job holds only a pointer, so the flag must outlive the run.
    std::atomic<bool> cancelled{true};
    FilterJob job;
    job.cancelled = &cancelled;
    const FilterRun stopped = run_filter(two.Bytes(), job);
    EXPECT_EQ(stopped.status, B_CANCELED);
    EXPECT_TRUE(stopped.bytes.empty());
}
