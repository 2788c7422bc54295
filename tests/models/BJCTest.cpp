/*
 * Tests two printer drivers, BJC and BJ130e, without a printer. Drawing calls are recorded as
 * pictures, written as page records into a temporary spool file, and then rasterised into a bitmap
 * or printed to a RecordingStream whose bytes are compared. A BJC sends a reset when it is
 * destroyed, so tests that are not about the reset set transport_stream to null first. Damaged
 * records and failing streams check that a page reports failure and leaves no bitmap behind.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <Bitmap.h>
#include <DataIO.h>
#include <File.h>
#include <Message.h>
#include <Picture.h>
#include <View.h>

#include "models/BJ130e.h"
#include "models/BJC.h"
#include "tests/pipeline/BJCInitialisation.h"
#include "tests/pipeline/RecordingStream.h"

namespace
{

using Bytes = RecordingStream::Bytes;

// What a BJC with a transport writes as it is destroyed; a BJ130e writes nothing at that point.
const Bytes kReset = {0x1B, 0x28, 0x61, 0x01, 0x00, 0x00, 0x1B,
                      0x28, 0x62, 0x01, 0x00, 0x00, 0x1B, 0x40};

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A picture recorded from drawing calls.
std::unique_ptr<BPicture> Record(const std::function<void(BView*)>& draw)
{
    // Only drawing done between BeginPicture and EndPicture is recorded. The view is a local that
    // goes away, while the picture passes to the caller.
    auto picture = std::make_unique<BPicture>();
    BView recorder(BRect(0, 0, 100, 100), "recorder", 0, 0);
    recorder.BeginPicture(picture.get());
    draw(&recorder);
    recorder.EndPicture();
    return picture;
}

// Both edges of the rectangle are filled: (0, 0, 9, 9) covers 10 units, or 50 pixels at the BJC's
// 5 pixels a unit, and (0, 0, 0, 0) still covers one unit.
std::unique_ptr<BPicture> Square(BRect rect, rgb_color color)
{
    return Record([=](BView* view) {
        view->SetHighColor(color);
        view->FillRect(rect);
    });
}

// Pixels that do not compress, as a photograph's hardly do.
uint32 Noise(int32 i)
{
    // The product is unsigned and simply wraps. The top byte is forced to 0xff to keep each pixel
    // opaque, so comparisons with page pixels have to mask it off: Noise(1) is 0xFF3779B1 and
    // compares as 0x3779B1.
    return uint32(i * 2654435761u) | 0xff000000u;
}

// A picture of a columns by rows bitmap of noise drawn one pixel a dot at 360 dpi from the
// unit (x, y).
std::unique_ptr<BPicture> Photo(int32 columns, int32 rows, float x, float y)
{
    BBitmap bitmap(BRect(0, 0, float(columns - 1), float(rows - 1)), B_RGB32);
    auto* pixels = static_cast<uint32*>(bitmap.Bits());
    for (int32 i = 0; i < columns * rows; i++)
        pixels[i] = Noise(i);
    return Record([&](BView* view) {
        // At 360 dpi a unit of 1/72 inch is 5 pixels, so 1500 columns take 300 units. Edges are
        // inclusive, hence the - 1: from x = 4 the bitmap reaches to 303.
        view->DrawBitmap(&bitmap, BRect(x, y, x + float(columns) / 5 - 1, y + float(rows) / 5 - 1));
    });
}

// The picture with a byte at offset (from the end when negative) of its flattened form
// changed; it still unflattens when the byte lies in its compressed pixels past the frame's
// header: the damage shows only when the pixels are decompressed.
std::unique_ptr<BPicture> Damaged(const BPicture& picture, ssize_t offset)
{
    BMallocIO flat;
    EXPECT_EQ(picture.Flatten(&flat), B_OK);
    // An offset of -100 means 100 bytes before the end, whatever the picture's size.
    const ssize_t at = offset < 0 ? ssize_t(flat.BufferLength()) + offset : offset;
    // Flipping bits with a mask that is not zero is certain to change the byte, which writing a
    // fixed value would not be.
    static_cast<uint8*>(const_cast<void*>(flat.Buffer()))[at] ^= 0x55;
    // Flattening leaves the position at the end, so it has to go back before the picture can be
    // read.
    flat.Seek(0, SEEK_MODE_SET);
    auto damaged = std::make_unique<BPicture>();
    EXPECT_EQ(damaged->Unflatten(&flat), B_OK);
    return damaged;
}

// Big enough that the driver reads it as it draws it rather than holding it.
constexpr int32 kPhotoColumns = 1500;
constexpr int32 kPhotoRows = 1000;

constexpr rgb_color kBlack = {0, 0, 0, 255};
constexpr rgb_color kWhiteColour = {255, 255, 255, 255};

// The picture is only borrowed and must live until the record has been written. The rectangle is
// in units and decides the size of the page's bitmap; the point is stored but has no effect on the
// drawing.
struct PictureRecord {
    BPoint point;
    BRect rect;
    const BPicture* picture;
};

// A spool file holding page records, in a directory of its own.
class SpoolFile
{
public:
    SpoolFile()
    {
        // A writable array, because mkdtemp replaces the X's in place.
        char pattern[] = "/tmp/stipple-bjc-XXXXXX";
        fDirectory = mkdtemp(pattern);
        fPath = fDirectory + "/spool";
        file.SetTo(fPath.c_str(), B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE);
    }
    ~SpoolFile()
    {
        // The file goes first, since rmdir removes only an empty directory.
        unlink(fPath.c_str());
        rmdir(fDirectory.c_str());
    }

    // A page is an int32 count followed by that many records. Count, Pictures and Raw each append
    // and return the spool file, so a test can chain them and write a count that does not match
    // what follows.
    SpoolFile& Page(const std::vector<PictureRecord>& pictures)
    {
        return Count(int32(pictures.size())).Pictures(pictures);
    }
    SpoolFile& Count(int32 count) { return Raw(&count, sizeof(count)); }
    SpoolFile& Pictures(const std::vector<PictureRecord>& pictures)
    {
        for (const PictureRecord& record : pictures) {
            // Each record is 48 bytes of header, an 8 byte point, a 16 byte rectangle and then the
            // flattened picture. The header is filled with 0xEE because pages must print the same
            // whatever it holds.
            const Bytes header(48, 0xEE);
            Raw(header.data(), header.size());
            Raw(&record.point, sizeof(record.point));
            Raw(&record.rect, sizeof(record.rect));
            EXPECT_EQ(record.picture->Flatten(&file), B_OK);
        }
        return *this;
    }
    SpoolFile& Raw(const void* data, size_t size)
    {
        EXPECT_EQ(file.Write(data, size), ssize_t(size));
        return *this;
    }
    // Back to the first page record.
    void Rewind() { file.Seek(0, SEEK_MODE_SET); }
    off_t Size()
    {
        off_t size = 0;
        file.GetSize(&size);
        return size;
    }

    BFile file;

private:
    std::string fDirectory;
    std::string fPath;
};

class BJCTest : public testing::Test
{
protected:
    void SetUp() override { setenv("STIPPLE_DISPLAY", "headless", 1); }

    // The pixel's colour bytes as 0xRRGGBB.
    static uint32 Pixel(const BBitmap* bitmap, int32 x, int32 y)
    {
        // Each pixel is stored as blue, green, red and a fourth byte that is left out here. Rows
        // are stepped by BytesPerRow, as they may be padded.
        const auto* p =
            static_cast<const unsigned char*>(bitmap->Bits()) + y * bitmap->BytesPerRow() + 4 * x;
        return uint32(p[2]) << 16 | uint32(p[1]) << 8 | p[0];
    }
    static int32 CountBlack(const BBitmap* bitmap)
    {
        int32 black = 0;
        const BRect bounds = bitmap->Bounds();
        // Bounds include their last row and column, hence the <= in both loops.
        for (int32 y = 0; y <= int32(bounds.bottom); ++y)
            for (int32 x = 0; x <= int32(bounds.right); ++x)
                black += Pixel(bitmap, x, y) == 0;
        return black;
    }

    BMessage settings;
};

TEST_F(BJCTest, ConstructionAndTheResetOnDestruction)
{
    EXPECT_EQ(BJC().device_xres, 360u);
    EXPECT_EQ(BJC().device_yres, 360u);
    EXPECT_EQ(BJC().page_bitmap, nullptr);
    EXPECT_EQ(BJ130e().device_xres, 180u);
    EXPECT_EQ(BJ130e().device_yres, 180u);

    // Static because the exit function's lambda captures nothing and can reach only variables with
    // static storage.
    static RecordingStream stream;
    static size_t bytesAtClose = 0;
    {
        BJC printer;
        EXPECT_EQ(printer.ExitPrinter(), -1) << "no transport: nothing to reset";
        printer.transport_stream = &stream;
        printer.transport_image = 12345;
        printer.exit_transport_fn = []() -> status_t {
            // Notes how much had been written when the transport closed. A length equal to the
            // whole reset proves that the reset came first.
            bytesAtClose = stream.AllBytes().size();
            return B_OK;
        };
    }
    EXPECT_EQ(stream.AllBytes(), kReset);
    EXPECT_EQ(bytesAtClose, kReset.size()) << "the transport is closed after the reset";

    static RecordingStream silent;
    static bool closed = false;
    {
        BJ130e printer;
        EXPECT_EQ(printer.ExitPrinter(), -1);
        printer.transport_stream = &silent;
        printer.transport_image = 12345;
        printer.exit_transport_fn = []() -> status_t {
            closed = true;
            return B_OK;
        };
        // With a transport set, the same call that returned -1 above now succeeds, though this
        // driver writes nothing for it.
        EXPECT_EQ(printer.ExitPrinter(), 0);
        EXPECT_EQ(printer.PrintPage(nullptr, &settings, 1, 1), -1);
    }
    EXPECT_TRUE(silent.pieces.empty());
    EXPECT_TRUE(closed) << "the open transport is closed, with nothing written";
}

TEST_F(BJCTest, MembersWriteTheCommandsToTheTransport)
{
    RecordingStream stream;
    BJC printer;
    printer.transport_stream = &stream;
    static constexpr unsigned char kData = 0x01;
    EXPECT_EQ(printer.WriteCommand('b', 1, &kData), 0);
    // Only the low 16 bits of the distance are sent: 65539 is 0x10003, so the expected bytes end
    // in 00 03.
    EXPECT_EQ(printer.AdvancePaper(65536 + 3), 0);
    // Succeeds without writing; the expected bytes go straight from the paper advance to the page
    // start.
    EXPECT_EQ(printer.AdvanceHead(5), 0);
    EXPECT_EQ(printer.BeginPage(), 1);
    EXPECT_EQ(printer.EndPage(), 1);
    EXPECT_EQ(printer.WriteHiLo(0x1234), 2);
    EXPECT_EQ(printer.WriteLoHi(0x1234), 2);
    EXPECT_EQ(printer.InitPrinter(), 0);
    // Comparing all calls in a single run of bytes also checks their order and that none writes
    // anything extra.
    EXPECT_EQ(stream.AllBytes(), Concat({{0x1B, 0x28, 0x62, 0x01, 0x00, 0x01},
                                         {0x1B, 0x28, 0x65, 0x02, 0x00, 0x00, 0x03},
                                         {0x0D, 0x0C, 0x12, 0x34, 0x34, 0x12},
                                         kBJCInitialisation}));
    printer.transport_stream = nullptr;
}

TEST_F(BJCTest, RasterizePageSizesTheBitmapFromTheUnionAndDrawsAtTheOrigin)
{
    const auto black = Square(BRect(0, 0, 9, 9), kBlack);
    const auto whiteOver = Square(BRect(5, 5, 9, 9), kWhiteColour);
    struct Case {
        const char* name;
        std::vector<PictureRecord> pictures;
        BRect bounds;
        int32 blackPixels;
    };
    // The bitmap is the size of the union of the rectangles times 5. (0, 0, 100, 100) and (20, 30,
    // 140, 120) unite to 140 by 120 units, so the bounds are 700 by 600. The black square covers
    // 50 by 50 pixels, and the white one hides 25 by 25 of them, which leaves 1875.
    const Case cases[] = {
        {"one picture",
         {{BPoint(0, 0), BRect(0, 0, 100, 150), black.get()}},
         BRect(0, 0, 500, 750),
         50 * 50},
        {"union of two, the second over the first",
         {{BPoint(0, 0), BRect(0, 0, 100, 100), black.get()},
          {BPoint(0, 0), BRect(20, 30, 140, 120), whiteOver.get()}},
         BRect(0, 0, 700, 600),
         50 * 50 - 25 * 25},
        {"rectangle away from the origin is not shifted",
         {{BPoint(0, 0), BRect(36, 36, 136, 186), black.get()}},
         BRect(0, 0, 500, 750),
         50 * 50},
        {"points are not applied",
         {{BPoint(50, 70), BRect(0, 0, 100, 150), black.get()}},
         BRect(0, 0, 500, 750),
         50 * 50},
    };
    for (const Case& c : cases) {
        SpoolFile spool;
        spool.Page(c.pictures);
        const off_t end = spool.Size();
        // Bytes after the page would show a read that goes too far, since the position is compared
        // with the end noted before they were added.
        spool.Raw("next", 4);
        spool.Rewind();
        BJC printer;
        ASSERT_EQ(printer.RasterizePage(&spool.file, &settings), B_OK) << c.name;
        ASSERT_NE(printer.page_bitmap, nullptr);
        EXPECT_EQ(printer.page_bitmap->Bounds(), c.bounds) << c.name;
        EXPECT_EQ(Pixel(printer.page_bitmap, 0, 0), 0u) << c.name;
        // (49, 49) is the black square's last pixel. It is white only in the case with the second
        // square on top, which the count of black pixels gives away.
        EXPECT_EQ(Pixel(printer.page_bitmap, 49, 49), c.blackPixels == 2500 ? 0u : 0xFFFFFFu);
        EXPECT_EQ(Pixel(printer.page_bitmap, 50, 50), 0xFFFFFFu) << c.name;
        EXPECT_EQ(CountBlack(printer.page_bitmap), c.blackPixels) << c.name;
        EXPECT_EQ(spool.file.Position(), end) << c.name << ": the stream stands after the page";
    }
}

// A picture too large to hold is drawn from the spool file as it is read, and the stream is
// left after the page all the same.
TEST_F(BJCTest, LargePicturesAreDrawnAsTheyAreRead)
{
    const auto black = Square(BRect(0, 0, 9, 9), kBlack);
    // Placed at unit (4, 6), so its first pixel lands at (20, 30) on the page.
    const auto photo = Photo(kPhotoColumns, kPhotoRows, 4, 6);
    // Guards the test's premise: if the flattened photo were 4 MiB or less, it might be held in
    // memory and this path would go untested.
    ASSERT_GT(photo->FlattenedSize(), 4 << 20);
    const auto whiteOver = Square(BRect(5, 5, 9, 9), kWhiteColour);
    SpoolFile spool;
    spool.Page({{BPoint(0, 0), BRect(0, 0, 10, 10), black.get()},
                {BPoint(0, 0), BRect(0, 0, 320, 220), photo.get()},
                {BPoint(0, 0), BRect(0, 0, 10, 10), whiteOver.get()}});
    const off_t end = spool.Size();
    spool.Page({{BPoint(0, 0), BRect(0, 0, 10, 10), black.get()}});
    spool.Rewind();
    BJC printer;
    ASSERT_EQ(printer.RasterizePage(&spool.file, &settings), B_OK);
    EXPECT_EQ(printer.page_bitmap->Bounds(), BRect(0, 0, 1600, 1100));
    EXPECT_EQ(Pixel(printer.page_bitmap, 0, 0), 0u);
    // The white square covers pixels 25 to 49 both ways and the photo starts at (20, 30), so white
    // here shows that the picture after the photo was drawn over it.
    EXPECT_EQ(Pixel(printer.page_bitmap, 30, 30), 0xFFFFFFu);
    int32 differing = 0;
    // Below the white square drawn over the photo.
    for (int32 y = 20; y < kPhotoRows; y += 7) {
        // Samples every seventh row and every third column to keep the check short. Starting at
        // photo row 20 means page row 50, just past the white square's last row.
        for (int32 x = 0; x < kPhotoColumns; x += 3)
            differing += Pixel(printer.page_bitmap, 20 + x, 30 + y) !=
                         (Noise(y * kPhotoColumns + x) & 0xFFFFFFu);
    }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(Pixel(printer.page_bitmap, 20 + kPhotoColumns, 30), 0xFFFFFFu);
    EXPECT_EQ(spool.file.Position(), end);
    // The bitmap is freed by hand before the next page is rasterised. That page is read from where
    // the first one ended, so its 2500 black pixels also confirm the position.
    delete printer.page_bitmap;
    printer.page_bitmap = nullptr;
    ASSERT_EQ(printer.RasterizePage(&spool.file, &settings), B_OK);
    EXPECT_EQ(CountBlack(printer.page_bitmap), 50 * 50);
}

TEST_F(BJCTest, PrintPageSendsTheRasterOfTheSpooledPage)
{
    // A 2 by 2 point page is 10 by 10 at 360 dpi, with the unit square at the origin black:
    // rows 0 to 4 hold pixels 0 to 4, packed F8 00.
    const auto square = Square(BRect(0, 0, 0, 0), kBlack);
    SpoolFile spool;
    // The second page is a bare count of 0, which is valid and prints as a blank sheet rather than
    // failing.
    spool.Page({{BPoint(0, 0), BRect(0, 0, 2, 2), square.get()}}).Count(0);
    spool.Rewind();
    RecordingStream stream;
    BJC printer;
    printer.transport_stream = &stream;
    EXPECT_EQ(printer.PrintPage(&spool.file, &settings, 1, 2), 0);
    EXPECT_EQ(printer.page_bitmap, nullptr);
    EXPECT_EQ(printer.PrintPage(&spool.file, &settings, 2, 2), 0) << "no pictures: blank sheet";
    // Without a transport the destructor sends no reset, which would otherwise end up behind the
    // bytes compared below.
    printer.transport_stream = nullptr;

    const Bytes line = {0x1B, 0x28, 0x41, 0x04, 0x00, 0x4B, 0x01, 0xF8, 0x00, 0x0D};
    const Bytes advance1 = {0x1B, 0x28, 0x65, 0x02, 0x00, 0x00, 0x01};
    const Bytes pageStart = {0x1B, 0x28, 0x62, 0x01, 0x00, 0x01, 0x0D};
    // The initialisation comes once, before page 1 of 2, and is not repeated for page 2. Each of
    // the five black rows is sent as a line with an advance of 1 between them, and then a single
    // advance of 5 covers the blank rest. The empty page has only its start and its end.
    const Bytes expected = Concat({kBJCInitialisation,
                                   pageStart,
                                   line,
                                   advance1,
                                   line,
                                   advance1,
                                   line,
                                   advance1,
                                   line,
                                   advance1,
                                   line,
                                   {0x1B, 0x28, 0x65, 0x02, 0x00, 0x00, 0x05, 0x0C},
                                   pageStart,
                                   {0x0C}});
    EXPECT_EQ(stream.AllBytes(), expected);
}

TEST_F(BJCTest, DamagedPageRecordsFailAndSendNothing)
{
    const auto square = Square(BRect(0, 0, 9, 9), kBlack);
    const PictureRecord good = {BPoint(0, 0), BRect(0, 0, 20, 20), square.get()};
    const auto damagedBitmap = Damaged(*Photo(100, 50, 0, 0), -100);
    const auto photo = Photo(kPhotoColumns, kPhotoRows, 0, 0);
    // Half way through the flattened photo lies well inside its pixels, so the picture still
    // unflattens and the damage shows only during drawing.
    const auto damagedPhoto = Damaged(*photo, photo->FlattenedSize() / 2);
    BMallocIO photoBytes;
    // A flat copy for the cases that cut or change raw bytes. The lambdas use a pointer into it,
    // so it has to live as long as the cases.
    ASSERT_EQ(photo->Flatten(&photoBytes), B_OK);
    const auto* flatPhoto = static_cast<const uint8*>(photoBytes.Buffer());
    const size_t photoSize = photoBytes.BufferLength();
    // Its last operation's size, a PopState's 0.
    const size_t lastOpSize = photoSize - 4;
    struct Case {
        const char* name;
        std::function<void(SpoolFile&)> write;
    };
    const Case cases[] = {
        {"no count", [](SpoolFile& s) { s.Raw("ab", 2); }},
        {"negative count", [](SpoolFile& s) { s.Count(-1); }},
        {"count over the limit", [](SpoolFile& s) { s.Count(65537); }},
        {"fewer pictures than counted", [&](SpoolFile& s) { s.Count(2).Pictures({good}); }},
        {"short rectangle",
         [](SpoolFile& s) {
             // The header and the point are complete, but the rectangle has only 7 of its 16
             // bytes.
             const Bytes header(48 + 8 + 7, 0);
             s.Count(1).Raw(header.data(), header.size());
         }},
        {"picture that does not unflatten",
         [](SpoolFile& s) {
             Bytes garbage(48 + 24, 0);
             garbage.insert(garbage.end(), 64, 0x7A);
             s.Count(1).Raw(garbage.data(), garbage.size());
         }},
        {"bitmap over the limit",
         [&](SpoolFile& s) {
             // 7000 units make the bitmap 35000 pixels wide.
             s.Page({{BPoint(0, 0), BRect(0, 0, 7000, 100), square.get()}});
         }},
        {"bitmap with damaged pixels",
         [&](SpoolFile& s) {
             // The first picture is good, so this checks that one bad picture fails the whole page
             // instead of printing the rest.
             s.Page({{BPoint(0, 0), BRect(0, 0, 20, 20), square.get()},
                     {BPoint(0, 0), BRect(0, 0, 20, 20), damagedBitmap.get()}});
         }},
        {"large bitmap with damaged pixels",
         [&](SpoolFile& s) {
             s.Page({{BPoint(0, 0), BRect(0, 0, 300, 200), damagedPhoto.get()}});
         }},
        {"large picture cut short",
         [&](SpoolFile& s) {
             const Bytes header(48 + 24, 0);
             s.Count(1).Raw(header.data(), header.size()).Raw(flatPhoto, photoSize - 1);
         }},
        {"large picture with a damaged operation",
         [&](SpoolFile& s) {
             Bytes bytes(48 + 24, 0);
             bytes.insert(bytes.end(), flatPhoto, flatPhoto + photoSize);
             // Changes the last operation's size from 0 to 1, so it claims a byte that the spool
             // file does not have.
             bytes[48 + 24 + lastOpSize] = 1;
             s.Count(1).Raw(bytes.data(), bytes.size());
         }},
        {"rectangle of infinite size",
         [&](SpoolFile& s) {
             // Scaled by 5, 1e38 goes past the largest float, about 3.4e38, and becomes infinite.
             s.Page({{BPoint(0, 0), BRect(0, 0, 1e38f, 1e38f), square.get()}});
         }},
        // A region takes a rectangle with a NaN edge for an empty one: the page would
        // print blank instead of failing.
        {"rectangle with a NaN edge",
         [&](SpoolFile& s) {
             s.Page({{BPoint(0, 0), BRect(0, 0, 10, 10), square.get()},
                     {BPoint(0, 0), BRect(0, 0, std::nanf(""), 10), square.get()}});
         }},
    };
    for (const Case& c : cases) {
        SpoolFile spool;
        c.write(spool);
        spool.Rewind();
        RecordingStream stream;
        BJC printer;
        printer.transport_stream = &stream;
        // Whatever the damage, the page returns -1, frees its bitmap and sends no bytes, not even
        // the initialisation, so the page has to be rasterised in full before the first write.
        EXPECT_EQ(printer.PrintPage(&spool.file, &settings, 1, 1), -1) << c.name;
        EXPECT_EQ(printer.page_bitmap, nullptr) << c.name;
        EXPECT_TRUE(stream.pieces.empty()) << c.name;
        printer.transport_stream = nullptr;
    }
}

TEST_F(BJCTest, TransportThatFailsFailsThePage)
{
    const auto square = Square(BRect(0, 0, 0, 0), kBlack);
    // The page itself is good. A write that reports an error and one that takes fewer bytes than
    // asked must both fail it, and the bitmap must be freed on that path too.
    for (RecordingStream::Fault fault :
         {RecordingStream::Fault::Error, RecordingStream::Fault::Short}) {
        SpoolFile spool;
        spool.Page({{BPoint(0, 0), BRect(0, 0, 2, 2), square.get()}});
        spool.Rewind();
        RecordingStream stream;
        stream.fault = fault;
        stream.faultAt = 20;
        BJC printer;
        printer.transport_stream = &stream;
        EXPECT_EQ(printer.PrintPage(&spool.file, &settings, 1, 1), -1);
        EXPECT_EQ(printer.page_bitmap, nullptr);
        printer.transport_stream = nullptr;
    }
}

} // namespace
