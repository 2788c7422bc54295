// The job loop: copies, page order, the stream position each page finds, failing pages and
// damaged spool files. The pages are printed by a printer class of the test's own.

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include <File.h>
#include <Message.h>
#include <Node.h>

#include "Answering.h"
#include "DriverTestRoot.h"
#include "printer/Printer.h"

namespace
{

// Each page record of these spool files is an int32 size and that many bytes.
std::string page_record(const std::string& payload)
{
    // The size is stored in host byte order, as PrintPage below reads it. "pg2" becomes 7 bytes: 4
    // for the size and 3 for the text.
    int32 size = int32(payload.size());
    return std::string(reinterpret_cast<const char*>(&size), sizeof(size)) + payload;
}

// Reads exactly one page record per call, and fails the call numbered fail_at (from 1).
class RecordingPrinter : public Printer
{
public:
    struct Call {
        int32 page;
        int32 page_count;
        off_t position;
        std::string payload;
        bool operator==(const Call&) const = default;
    };

    status_t PrintPage(BFile* spool_file, BMessage* job_settings, int32 page,
                       int32 page_count) override
    {
        // The position is taken before anything is read, so it shows where the job loop left the
        // stream for this page.
        Call call{page, page_count, spool_file->Position(), std::string()};
        int32 size = 0;
        // The limits keep a wrong size from driving the resize. A record that fails them is still
        // logged as a call, with an empty payload.
        if (spool_file->Read(&size, sizeof(size)) == sizeof(size) && size >= 0 && size < 100) {
            call.payload.resize(size_t(size));
            spool_file->Read(call.payload.data(), size_t(size));
        }
        calls.push_back(call);
        settings_seen.push_back(job_settings->FindInt32("copies"));
        // The call is already in the list, so its size is the number of this call counted from 1.
        // With fail_at at 0 no call matches and every page succeeds.
        return int32(calls.size()) == fail_at ? fail_status : B_OK;
    }

    std::vector<Call> calls;
    std::vector<int32> settings_seen;
    int32 fail_at = 0;
    status_t fail_status = B_OK;
};

class JobLoopTest : public testing::Test
{
protected:
    void SetUp() override { printer_dir = root.MakeRecordingPrinter("p"); }

    status_t Print(const std::string& spool, BMessage* message = nullptr)
    {
        // The file is written in full before it is opened for reading, and each call replaces the
        // previous job.
        write_file(root.Home("job.spool"), spool);
        BFile spool_file(root.Home("job.spool").c_str(), B_READ_ONLY);
        BNode node(printer_dir.c_str());
        return printer.PrintJob(&spool_file, &node, message);
    }

    // The calls the recording transport saw, without their fields.
    std::vector<std::string> TransportCalls() const
    {
        std::vector<std::string> calls;
        for (const std::string& line : root.Recorded())
            calls.push_back(line.substr(0, line.find(' ')));
        return calls;
    }

    static BMessage Copies(int32 copies)
    {
        BMessage settings;
        settings.AddInt32("copies", copies);
        return settings;
    }

    DriverTestRoot root;
    std::string printer_dir;
    RecordingPrinter printer;
};

// What a job logs when its transport opens and its pages send nothing. RecordingPrinter does not
// write to the transport, so this holds however many pages are printed.
const std::vector<std::string> kOpenedAndClosed = {"init", "field", "exit", "unload"};

TEST_F(JobLoopTest, CopiesAreCollatedAndEveryPageFindsItsRecord)
{
    BMessage settings = Copies(3);
    // Without page records, the spool bytes end where the first record would begin, so their
    // length is the first page's position.
    std::string header_and_settings = spool_bytes(2, settings);
    off_t first = off_t(header_and_settings.size());
    // The first record takes 4 bytes for its size and 5 for "page1", so the second page starts 9
    // bytes later.
    off_t second = first + 4 + 5;
    ASSERT_EQ(Print(spool_bytes(2, settings, page_record("page1") + page_record("pg2"))), B_OK);

    using Call = RecordingPrinter::Call;
    std::vector<Call> pass = {{1, 2, first, "page1"}, {2, 2, second, "pg2"}};
    std::vector<Call> expected;
    // The order is 1, 2, 1, 2, 1, 2 with the same two positions each time, so the loop has to
    // return to the first record before each copy.
    for (int copy = 0; copy < 3; copy++)
        expected.insert(expected.end(), pass.begin(), pass.end());
    EXPECT_EQ(printer.calls, expected);
    // Two pages in three copies make six calls, and each sees the job's own value of 3.
    EXPECT_EQ(printer.settings_seen, std::vector<int32>(6, 3));
    EXPECT_EQ(TransportCalls(), kOpenedAndClosed);
}

TEST_F(JobLoopTest, CopiesAbsentZeroAndPageCountsWithNothingToPrint)
{
    struct Case {
        const char* name;
        int32 page_count;
        BMessage settings;
        size_t calls;
    };
    // A missing "copies" means one copy, so 3 pages give 3 calls, but an explicit zero prints
    // nothing. A page count of zero or below is an empty job and succeeds.
    Case cases[] = {
        {"no copies field", 3, BMessage(), 3},     {"copies of another type", 2, BMessage(), 2},
        {"zero copies", 3, Copies(0), 0},          {"no pages", 0, Copies(2), 0},
        {"negative page count", -4, Copies(2), 0},
    };
    // The field has the right name but is an int64, so a lookup for an int32 misses it and the job
    // counts as having none: 2 pages, 2 calls.
    cases[1].settings.AddInt64("copies", 5);
    std::string records = page_record("a") + page_record("b") + page_record("c");
    for (Case& c : cases) {
        printer.calls.clear();
        root.ClearRecorded();
        EXPECT_EQ(Print(spool_bytes(c.page_count, c.settings, records)), B_OK) << c.name;
        EXPECT_EQ(printer.calls.size(), c.calls) << c.name;
        EXPECT_EQ(TransportCalls(), kOpenedAndClosed) << c.name;
    }
}

TEST_F(JobLoopTest, TheFirstFailingPageEndsTheJobWithItsStatus)
{
    printer.fail_at = 2;
    // A value different from B_ERROR shows that the page's own status is passed on, not replaced
    // by a general one.
    printer.fail_status = 5;
    std::string records = page_record("a") + page_record("b") + page_record("c");
    EXPECT_EQ(Print(spool_bytes(3, Copies(2), records)), 5);
    // Three pages in two copies would be 6 calls. The job stops after the second, so neither page
    // 3 nor the second copy is started.
    ASSERT_EQ(printer.calls.size(), 2u);
    EXPECT_EQ(printer.calls[1].page, 2);
    EXPECT_EQ(TransportCalls(), kOpenedAndClosed);
}

TEST_F(JobLoopTest, TheHooksMessageIsNotConsulted)
{
    // The message asks for 4 copies and the spool file for 1. A single call shows that the file's
    // settings decide.
    BMessage message = Copies(4);
    EXPECT_EQ(Print(spool_bytes(1, Copies(1), page_record("a")), &message), B_OK);
    EXPECT_EQ(printer.calls.size(), 1u);
}

// A damaged job prints nothing, but the transport it opened is closed again.
TEST_F(JobLoopTest, DamagedSpoolFilesFailBeforeAnyPage)
{
    std::string good = spool_bytes(2, Copies(1), page_record("a") + page_record("b"));
    std::string damaged_settings = good;
    // Offset 28 is the first byte after the header, where the flattened settings begin. XOR with a
    // nonzero value is sure to change it.
    damaged_settings[28] ^= 0x5a;
    struct Case {
        const char* name;
        std::string spool;
    };
    // The cuts fall inside the 28-byte header, right at its end, and 12 bytes into the settings.
    // In the last case three pages need at least 4 bytes each, 12 in all, but only 11 follow the
    // settings.
    const Case cases[] = {
        {"empty file", ""},
        {"short header", good.substr(0, 20)},
        {"header only", good.substr(0, 28)},
        {"settings cut short", good.substr(0, 40)},
        {"settings damaged", damaged_settings},
        {"negative copies", spool_bytes(2, Copies(-1), page_record("a") + page_record("b"))},
        {"more pages than the file holds", spool_bytes(3, Copies(1), std::string(11, '\0'))},
    };
    for (const Case& c : cases) {
        printer.calls.clear();
        root.ClearRecorded();
        EXPECT_EQ(Print(c.spool), B_ERROR) << c.name;
        EXPECT_TRUE(printer.calls.empty()) << c.name;
        // The transport is opened before the spool file is examined, so even an empty file logs
        // the full opening and closing.
        EXPECT_EQ(TransportCalls(), kOpenedAndClosed) << c.name;
    }
}

// Counts every way of getting at the spool file's bytes.
class WatchedSpoolFile : public BFile
{
public:
    using BFile::BFile;
    // PrintJob takes a BFile pointer, and these overrides are virtual, so its calls arrive here
    // and are counted before being passed on.
    ssize_t Read(void* buffer, size_t size) override
    {
        uses++;
        return BFile::Read(buffer, size);
    }
    ssize_t ReadAt(off_t position, void* buffer, size_t size) override
    {
        uses++;
        return BFile::ReadAt(position, buffer, size);
    }
    off_t Seek(off_t position, uint32 mode) override
    {
        uses++;
        return BFile::Seek(position, mode);
    }
    int uses = 0;
};

TEST_F(JobLoopTest, AJobWhoseTransportFailsToOpenNeverReadsTheSpoolFile)
{
    write_file(root.Home("job.spool"), spool_bytes(1, Copies(1), page_record("a")));
    std::string no_transport = root.MakePrinter("none");
    WatchedSpoolFile spool_file(root.Home("job.spool").c_str(), B_READ_ONLY);
    BNode node(no_transport.c_str());
    BackgroundCall<status_t> call([&] { return printer.PrintJob(&spool_file, &node, nullptr); });
    EXPECT_EQ(answer_error_alerts(call),
              std::vector<std::string>{"Couldn't find transport add-on."});
    EXPECT_EQ(call.Get(), B_ERROR);
    // The count is a plain int changed on the other thread, so it is read only after Get has
    // returned and that thread has finished the job.
    EXPECT_EQ(spool_file.uses, 0);
    EXPECT_TRUE(printer.calls.empty());
}

// The transport sends its last bytes as it closes; when they do not go out, the job that
// printed every page has still failed.
TEST_F(JobLoopTest, ATransportThatFailsToCloseFailsTheJob)
{
    // The name differs from the "Recording" transport that SetUp installed, and the printer's
    // attribute is then switched to it, so the failing one is loaded.
    root.InstallTransport(recording_transport_path("RecordingFailingExit"), AddOnPlace::kUser,
                          "Failing");
    DriverTestRoot::SetAttribute(printer_dir, "transport", "Failing");
    EXPECT_EQ(Print(spool_bytes(2, Copies(1), page_record("a") + page_record("b"))), B_ERROR);
    // Both pages were printed without error, so the failed status can only come from closing the
    // transport.
    EXPECT_EQ(printer.calls.size(), 2u);
    EXPECT_EQ(TransportCalls(), kOpenedAndClosed);
    // The image is reset even though closing failed, so the printer can be used for the next job,
    // as happens just below.
    EXPECT_EQ(printer.transport_image, 0);

    printer.calls.clear();
    printer.fail_at = 1;
    // Now the page and the closing both fail. The 7 has to win over the B_ERROR from closing,
    // because it came first.
    printer.fail_status = 7;
    EXPECT_EQ(Print(spool_bytes(1, Copies(1), page_record("a"))), 7) << "the page's status first";
}

} // namespace
