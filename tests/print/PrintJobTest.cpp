#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include <Bitmap.h>
#include <ByteOrder.h>
#include <DataIO.h>
#include <File.h>
#include <Message.h>
#include <Picture.h>
#include <PrintJob.h>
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
        char pattern[] = "/tmp/stipple-print-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        fDirectory = pattern;
        fPath = fDirectory + "/job.spool";
    }
    void TearDown() override
    {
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
    return int32(load_le32(bytes));
}

float ReadFloat(BPositionIO& io)
{
    int32 bits = ReadInt32(io);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

struct PictureRecord {
    uint8 header[48];
    BPoint where;
    BRect rect;
    BPicture picture;
};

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
    EXPECT_EQ(io.Position() - start, off_t(load_le32(record->header + 4)));
}

// The picture replayed at the page rasterizer's scale onto a white page of 150 by 100 units.
uint32 PixelOf(const BPicture& picture, int32 x, int32 y)
{
    BBitmap page(BRect(0, 0, 149, 99), B_RGB32, true);
    BView* view = new BView(page.Bounds(), "", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
    page.AddChild(view);
    page.Lock();
    view->SetHighColor(255, 255, 255);
    view->FillRect(view->Bounds());
    view->MovePenTo(0, 0);
    view->DrawPicture(&picture);
    view->Sync();
    page.Unlock();
    const auto* row = static_cast<const uint8*>(page.Bits()) + y * page.BytesPerRow();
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
    EXPECT_EQ(load_le32(header + 4), 3u);
    EXPECT_EQ(load_le32(header + 8), 1u);
    for (int i = 16; i < 28; i++)
        EXPECT_EQ(header[i], 0) << i;

    BMessage settings;
    ASSERT_EQ(settings.Unflatten(&file), B_OK);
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
    EXPECT_EQ(viewRecord.rect, BRect(36, 36, 125, 85));
    EXPECT_EQ(PixelOf(viewRecord.picture, 35, 36), 0xffffffu);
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
    EXPECT_EQ(noSettings.SpoolPage(), B_NO_INIT);

    BPrintJob notBegun("b");
    notBegun.SetSettings(Settings());
    PageView view;
    notBegun.DrawView(&view, view.Bounds(), B_ORIGIN);
    EXPECT_EQ(notBegun.InitCheck(), B_NO_INIT);

    BPrintJob badPath("c");
    badPath.SetSettings(Settings());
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
    const auto* bytes = static_cast<const uint8*>(stream.Buffer());
    EXPECT_EQ(load_le32(bytes + 4), 1u);
    EXPECT_EQ(stream.BufferLength(), load_le32(bytes + 12) + 4);
}

} // namespace
