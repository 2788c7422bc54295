/*
 * Spools jobs through BPrintJob and reads the result back byte by byte, to pin down the layout of
 * the file. A job needs its settings and a target, then BeginJob, drawing calls closed by
 * SpoolPage for each page, and CommitJob at the end. The file holds a 28-byte header, the
 * flattened settings and then the pages, each a picture count followed by its records. Further
 * tests cover calls out of order, cancelling, and a target that runs full. A large-bitmap test
 * compares the job's file with one built from pictures recorded whole.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <Bitmap.h>
#include <ByteOrder.h>
#include <DataIO.h>
#include <File.h>
#include <Message.h>
#include <Picture.h>
#include <PrintJob.h>
#include <Region.h>
#include <SpoolFormat.h>
#include <View.h>

namespace
{

// Fills its frame in red and puts a black unit at its own (0, 0).
class PageView : public BView
{
public:
    PageView() : BView(BRect(0, 0, 99, 49), "page", 0, B_WILL_DRAW) {}
    void Draw(BRect) override
    {
        SetHighColor(255, 0, 0);
        FillRect(BRect(0, 0, 99, 49));
        SetHighColor(0, 0, 0);
        FillRect(BRect(0, 0, 0, 0));
    }
};

// Each call makes a new message. The tests hand it to SetSettings and do not delete it afterwards;
// where no job takes it, a unique_ptr holds it.
BMessage* Settings()
{
    auto* settings = new BMessage(four_char_code("okok"));
    settings->AddRect("paper_rect", BRect(0, 0, 612, 792));
    settings->AddRect("printable_rect", BRect(18, 18, 594, 774));
    settings->AddInt32("copies", 2);
    return settings;
}

class PrintJobTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so the pattern must be a writable array.
        char pattern[] = "/tmp/stipple-print-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        fDirectory = pattern;
        fPath = fDirectory + "/job.spool";
    }
    void TearDown() override
    {
        // The file goes first, since rmdir removes empty directories only. After a cancelled job
        // there is no file, and unlink just fails.
        unlink(fPath.c_str());
        rmdir(fDirectory.c_str());
    }

    std::string fDirectory;
    std::string fPath;
};

int32 ReadInt32(BPositionIO& io)
{
    uint8 bytes[4] = {};
    EXPECT_EQ(io.Read(bytes, 4), 4);
    // Numbers in the file are little-endian, whatever the machine's own order.
    return int32(load_le32(bytes));
}

float ReadFloat(BPositionIO& io)
{
    int32 bits = ReadInt32(io);
    float value;
    // The float is stored as its bit pattern, so the bits are copied and not converted.
    std::memcpy(&value, &bits, 4);
    return value;
}

struct PictureRecord {
    uint8 header[48];
    BPoint where;
    BRect rect;
    BPicture picture;
};

// Reads one record in file order: 48 bytes of header, the position, the rectangle, then the
// flattened picture. It returns its result through a pointer because the ASSERT macros need a
// function that returns void.
void ReadRecord(BPositionIO& io, PictureRecord* record)
{
    ASSERT_EQ(io.Read(record->header, 48), 48);
    record->where.x = ReadFloat(io);
    record->where.y = ReadFloat(io);
    record->rect.left = ReadFloat(io);
    record->rect.top = ReadFloat(io);
    record->rect.right = ReadFloat(io);
    record->rect.bottom = ReadFloat(io);
    off_t start = io.Position();
    ASSERT_EQ(record->picture.Unflatten(&io), B_OK);
    // Bytes 4 to 7 of the header give the flattened size. The picture must use exactly that many
    // bytes, or the next record would be read from the wrong place.
    EXPECT_EQ(io.Position() - start, off_t(load_le32(record->header + 4)));
}

// The picture replayed at the page rasterizer's scale onto a white page of 150 by 100 units.
uint32 PixelOf(const BPicture& picture, int32 x, int32 y)
{
    BBitmap page(BRect(0, 0, 149, 99), B_RGB32, true);
    BView* view = new BView(page.Bounds(), "", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
    page.AddChild(view);
    // The bitmap has to be locked while its view draws.
    page.Lock();
    view->SetHighColor(255, 255, 255);
    view->FillRect(view->Bounds());
    view->MovePenTo(0, 0);
    view->DrawPicture(&picture);
    // Waits until the drawing has reached the bitmap, whose bits are read directly below.
    view->Sync();
    page.Unlock();
    const auto* row = static_cast<const uint8*>(page.Bits()) + y * page.BytesPerRow();
    // Pixels lie in memory as blue, green, red; the result is 0xRRGGBB without the fourth byte.
    return uint32(row[4 * x + 2]) << 16 | uint32(row[4 * x + 1]) << 8 | row[4 * x];
}

TEST_F(PrintJobTest, SpoolFileReadsBackFieldByField)
{
    BPrintJob job("report");
    job.SetSettings(Settings());
    job.SetSpoolPath(fPath.c_str());
    ASSERT_EQ(job.BeginJob(), B_OK);
    PageView view;
    job.DrawView(&view, BRect(10, 0, 99, 49), BPoint(36, 36)); // the view's (10, 0) at (36, 36)
    ASSERT_EQ(job.SpoolPage(), B_OK);

    BPicture square;
    BView recorder(BRect(0, 0, 9, 9), "", 0, 0);
    recorder.BeginPicture(&square);
    recorder.FillRect(BRect(0, 0, 19, 19));
    recorder.EndPicture();
    // The picture fills 20 by 20 units, so the smaller rectangle has to cut it.
    job.DrawPicture(&square, BRect(0, 0, 9, 9), B_ORIGIN); // clipped to 10 by 10 units
    job.DrawPicture(&square, BRect(0, 0, 19, 19), BPoint(100, 50));
    ASSERT_EQ(job.SpoolPage(), B_OK);
    ASSERT_EQ(job.SpoolPage(), B_OK); // a page without pictures
    ASSERT_EQ(job.CommitJob(), B_OK);
    EXPECT_EQ(job.PagesSpooled(), 3);

    BFile file(fPath.c_str(), B_READ_ONLY);
    ASSERT_EQ(file.InitCheck(), B_OK);
    uint8 header[28];
    ASSERT_EQ(file.Read(header, 28), 28);
    EXPECT_EQ(std::memcmp(header, "Spol", 4), 0);
    // The page count includes the page without pictures.
    EXPECT_EQ(load_le32(header + 4), 3u);
    EXPECT_EQ(load_le32(header + 8), 1u);
    for (int i = 16; i < 28; i++)
        EXPECT_EQ(header[i], 0) << i;

    BMessage settings;
    ASSERT_EQ(settings.Unflatten(&file), B_OK);
    // Bytes 12 to 15 hold the offset of the first page, which is where the settings end.
    EXPECT_EQ(file.Position(), off_t(load_le32(header + 12)));
    EXPECT_EQ(settings.what, uint32(four_char_code("okok")));
    EXPECT_EQ(settings.FindInt32("copies"), 2);
    EXPECT_EQ(settings.FindRect("printable_rect"), BRect(18, 18, 594, 774));

    // Page 1: the view's drawing, moved so that its rectangle starts at (36, 36).
    ASSERT_EQ(ReadInt32(file), 1);
    PictureRecord viewRecord;
    ReadRecord(file, &viewRecord);
    EXPECT_EQ(std::memcmp(viewRecord.header, "Pict", 4), 0);
    for (int i = 8; i < 48; i++)
        EXPECT_EQ(viewRecord.header[i], 0) << i;
    EXPECT_EQ(viewRecord.where, BPoint(36, 36));
    // The rectangle keeps its size when it moves: 99 - 10 = 89 units wide and 49 high, so it ends
    // at 36 + 89 = 125 and 36 + 49 = 85.
    EXPECT_EQ(viewRecord.rect, BRect(36, 36, 125, 85));
    EXPECT_EQ(PixelOf(viewRecord.picture, 35, 36), 0xffffffu);
    // The view's (0, 0) would land at (26, 36), left of the clip, so the first unit inside is red.
    EXPECT_EQ(PixelOf(viewRecord.picture, 36, 36), 0xff0000u); // the black unit was clipped
    EXPECT_EQ(PixelOf(viewRecord.picture, 125, 85), 0xff0000u);
    EXPECT_EQ(PixelOf(viewRecord.picture, 126, 85), 0xffffffu);

    // Page 2: two placed pictures.
    ASSERT_EQ(ReadInt32(file), 2);
    PictureRecord first, second;
    ReadRecord(file, &first);
    ReadRecord(file, &second);
    EXPECT_EQ(first.rect, BRect(0, 0, 9, 9));
    EXPECT_EQ(PixelOf(first.picture, 9, 9), 0u);
    EXPECT_EQ(PixelOf(first.picture, 10, 9), 0xffffffu);
    EXPECT_EQ(second.where, BPoint(100, 50));
    EXPECT_EQ(second.rect, BRect(100, 50, 119, 69));
    // Both sides of the left edge are tested: 100 is the first column drawn, and 99 stays white.
    EXPECT_EQ(PixelOf(second.picture, 100, 50), 0u);
    EXPECT_EQ(PixelOf(second.picture, 99, 50), 0xffffffu);

    // Page 3: no pictures, and the file ends there.
    EXPECT_EQ(ReadInt32(file), 0);
    uint8 extra;
    EXPECT_EQ(file.Read(&extra, 1), 0);
}

TEST_F(PrintJobTest, SettingsRectanglesAndValidity)
{
    BPrintJob job("rects");
    // Without settings there is no paper size, and the rectangle must say so by being invalid.
    EXPECT_FALSE(job.PaperRect().IsValid());
    job.SetSettings(Settings());
    EXPECT_EQ(job.PaperRect(), BRect(0, 0, 612, 792));
    EXPECT_EQ(job.PrintableRect(), BRect(18, 18, 594, 774));
    EXPECT_TRUE(job.IsSettingsMessageValid(job.Settings()));
    BMessage empty;
    EXPECT_FALSE(job.IsSettingsMessageValid(&empty));
    EXPECT_FALSE(job.IsSettingsMessageValid(nullptr));
}

TEST_F(PrintJobTest, MisuseFailsAndTheFirstErrorSticks)
{
    BPrintJob noSettings("a");
    noSettings.SetSpoolPath(fPath.c_str());
    EXPECT_EQ(noSettings.BeginJob(), B_NO_INIT);
    // SpoolPage reports the error that BeginJob left behind.
    EXPECT_EQ(noSettings.SpoolPage(), B_NO_INIT);

    BPrintJob notBegun("b");
    notBegun.SetSettings(Settings());
    PageView view;
    // DrawView gives its caller no status here, so the error is read from InitCheck.
    notBegun.DrawView(&view, view.Bounds(), B_ORIGIN);
    EXPECT_EQ(notBegun.InitCheck(), B_NO_INIT);

    BPrintJob badPath("c");
    badPath.SetSettings(Settings());
    // The directory in this path does not exist, so the file cannot be created.
    badPath.SetSpoolPath((fDirectory + "/missing/job.spool").c_str());
    EXPECT_NE(badPath.BeginJob(), B_OK);
    EXPECT_FALSE(badPath.CanContinue());
}

TEST_F(PrintJobTest, CancelRemovesTheFileAndStreamsWork)
{
    {
        BPrintJob job("cancelled");
        job.SetSettings(Settings());
        job.SetSpoolPath(fPath.c_str());
        ASSERT_EQ(job.BeginJob(), B_OK);
        struct stat info;
        // BeginJob already creates the file, which makes its absence after CancelJob a real
        // result.
        EXPECT_EQ(stat(fPath.c_str(), &info), 0);
        job.CancelJob();
        EXPECT_EQ(job.InitCheck(), B_CANCELED);
        EXPECT_NE(stat(fPath.c_str(), &info), 0);
    }

    BMallocIO stream;
    BPrintJob job("in memory");
    job.SetSettings(Settings());
    job.SetSpoolTarget(&stream);
    ASSERT_EQ(job.BeginJob(), B_OK);
    ASSERT_EQ(job.SpoolPage(), B_OK);
    ASSERT_EQ(job.CommitJob(), B_OK);
    // The buffer is fetched after the commit, because it can move while the stream grows.
    const auto* bytes = static_cast<const uint8*>(stream.Buffer());
    EXPECT_EQ(load_le32(bytes + 4), 1u);
    // One blank page adds 4 bytes, its picture count, after the offset where the pages start.
    EXPECT_EQ(stream.BufferLength(), load_le32(bytes + 12) + 4);
}

// Draws bitmaps large enough to be written into the spool file as they are compressed, and
// small enough to be compressed on one thread, whose frames are the same on every machine:
// one of photograph-like noise, one gray above and colour below (tried as gray first), and
// shapes between them.
class PhotoView : public BView
{
public:
    PhotoView() : BView(BRect(0, 0, 299, 199), "photo", 0, B_WILL_DRAW)
    {
        for (int32 i = 0; i < 1000 * 800; i++)
            static_cast<uint32*>(fNoise.Bits())[i] = uint32(i * 2654435761u) | 0xff000000u;
        auto* mixed = static_cast<uint32*>(fMixed.Bits());
        for (int32 i = 0; i < 800 * 600; i++)
            mixed[i] = i < 800 * 500 ? uint32(i * 40503u) % 251 * 0x010101u | 0xff000000u
                                     : uint32(i * 2654435761u) | 0xff000000u;
    }
    void Draw(BRect) override
    {
        FillRect(BRect(1, 1, 5, 5));
        DrawBitmap(&fNoise, BRect(0, 0, 299, 199));
        // The colour stays blue when Draw ends. A second recording of the same view starts with
        // its old colour only if the state around Draw is restored.
        SetHighColor(0, 0, 255);
        FillRect(BRect(10, 10, 20, 20));
        DrawBitmap(&fMixed, BRect(100, 50, 259, 169));
        StrokeLine(BPoint(0, 0), BPoint(299, 199));
    }

private:
    // Bounds are inclusive, so this is 1000 by 800 pixels, 3,200,000 bytes.
    BBitmap fNoise{BRect(0, 0, 999, 799), B_RGB32};
    BBitmap fMixed{BRect(0, 0, 799, 599), B_RGB32};
};

// The spool file of two pages, the first with the photograph twice and the red page between,
// the second blank, written straight into the file as it is recorded.
void SpoolPhotoPages(BPrintJob& job)
{
    PhotoView photo;
    PageView page;
    job.DrawView(&photo, photo.Bounds(), BPoint(10, 20));
    job.DrawView(&page, page.Bounds(), BPoint(0, 0));
    job.DrawView(&photo, BRect(50, 50, 149, 99), BPoint(300, 400));
    ASSERT_EQ(job.SpoolPage(), B_OK);
    ASSERT_EQ(job.SpoolPage(), B_OK);
}

// Records the view's drawing placed as BPrintJob places it, into a picture held whole.
std::unique_ptr<BPicture> Placed(BView* view, BRect rect, BPoint where)
{
    auto picture = std::make_unique<BPicture>();
    view->BeginPicture(picture.get());
    // Keeps the origin, the clipping and the colours set by Draw from leaking into the next
    // recording of this view.
    view->PushState();
    // Moves the corner of rect to where: for a corner at (50, 50) placed at (300, 400), the origin
    // is (250, 350). The clip below is then given in the view's own coordinates.
    view->SetOrigin(where - rect.LeftTop());
    BRegion clip(rect);
    view->ConstrainClippingRegion(&clip);
    view->Draw(rect);
    view->PopState();
    view->EndPicture();
    return picture;
}

TEST_F(PrintJobTest, PicturesWrittenAsTheyAreRecordedLayTheFileOutAsWholeOnes)
{
    BPrintJob job("photos");
    job.SetSettings(Settings());
    job.SetSpoolPath(fPath.c_str());
    ASSERT_EQ(job.BeginJob(), B_OK);
    SpoolPhotoPages(job);
    ASSERT_EQ(job.CommitJob(), B_OK);

    // The same pages, each picture recorded whole first and flattened into the file.
    BMallocIO expected;
    // The settings are written into the file, so they must equal the job's for the sizes and
    // offsets to match.
    const std::unique_ptr<BMessage> settings(Settings());
    BSpoolWriter writer(&expected);
    ASSERT_EQ(writer.WriteHeader(*settings), B_OK);
    PhotoView photo;
    PageView page;
    ASSERT_EQ(writer.WritePictureCount(3), B_OK);
    // The same three drawings in the same order as SpoolPhotoPages makes them; a change there has
    // to be repeated here.
    for (auto [view, rect, where] :
         {std::tuple<BView*, BRect, BPoint>{&photo, photo.Bounds(), BPoint(10, 20)},
          {&page, page.Bounds(), BPoint(0, 0)},
          {&photo, BRect(50, 50, 149, 99), BPoint(300, 400)}}) {
        const auto picture = Placed(view, rect, where);
        // The record holds the placed rectangle, not the view's: (50, 50, 149, 99) at (300, 400)
        // becomes (300, 400, 399, 449).
        ASSERT_EQ(writer.WritePicture({where, rect.OffsetToCopy(where.x, where.y)}, *picture),
                  B_OK);
    }
    ASSERT_EQ(writer.WritePictureCount(0), B_OK);
    // Comes last, although the count sits in the header at byte 4, because the header is written
    // before the pages.
    ASSERT_EQ(writer.WritePageCount(2), B_OK);

    BFile file(fPath.c_str(), B_READ_ONLY);
    off_t size = 0;
    ASSERT_EQ(file.GetSize(&size), B_OK);
    // Equal sizes are required first, so that the comparison below stays inside both buffers.
    ASSERT_EQ(size, off_t(expected.BufferLength()));
    std::string bytes(size_t(size), '\0');
    ASSERT_EQ(file.ReadAt(0, bytes.data(), bytes.size()), ssize_t(size));
    EXPECT_EQ(std::memcmp(bytes.data(), expected.Buffer(), bytes.size()), 0);
}

TEST_F(PrintJobTest, StreamThatFailsWhileAPictureIsWrittenFailsTheJob)
{
    // Room for the settings and the start of the photograph, not all of it.
    std::vector<uint8> room(2 << 20);
    // A BMemoryIO over fixed memory cannot grow, so writing stops at 2 MiB, less than the
    // 3,200,000 bytes of the noise bitmap's pixels.
    BMemoryIO stream(room.data(), room.size());
    BPrintJob job("short");
    job.SetSettings(Settings());
    job.SetSpoolTarget(&stream);
    ASSERT_EQ(job.BeginJob(), B_OK);
    PhotoView photo;
    job.DrawView(&photo, photo.Bounds(), BPoint(0, 0));
    EXPECT_NE(job.InitCheck(), B_OK);
    // The error from the drawing must last: neither closing the page nor committing may report
    // success for a cut-off file.
    EXPECT_NE(job.SpoolPage(), B_OK);
    EXPECT_NE(job.CommitJob(), B_OK);
}

} // namespace
