/*
 * Checks that check_spool_file accepts whole print jobs, reports where their pages start, and
 * refuses damaged ones with a fitting reason. Job writes a real job into memory with BSpoolWriter,
 * and Check reads such bytes back through a stream. The tests pass the job on as it is, vary its
 * settings, or change single bytes in between.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <ByteOrder.h>
#include <DataIO.h>
#include <Message.h>
#include <SpoolFormat.h>

#include "host/spool/SpoolCheck.h"
#include "tests/print/SmallPicture.h"

namespace
{

using Bytes = std::vector<uint8>;

// A job of one picture a page, the page rectangles given.
Bytes Job(const std::vector<BRect>& frames, std::vector<off_t>* starts = nullptr,
          const BMessage& settings = BMessage())
{
    // One picture is shared by all pages, so they differ only in their rectangles.
    const auto picture = SmallPicture();

    BMallocIO io;
    BSpoolWriter writer(&io);
    EXPECT_EQ(writer.WriteHeader(settings), B_OK);
    for (const BRect& frame : frames) {
        // Noted before the picture count is written, so that it is the offset of the page's very
        // first byte.
        if (starts != nullptr)
            starts->push_back(io.Position());
        writer.WritePictureCount(1);
        writer.WritePicture({BPoint(0, 0), frame}, *picture);
    }
    writer.WritePageCount(int32(frames.size()));
    // The buffer belongs to io and goes away with it, so the bytes are copied out.
    const auto* bytes = static_cast<const uint8*>(io.Buffer());
    return Bytes(bytes, bytes + io.BufferLength());
}

// Three pages: the damage cases count on it when they expect "page 3" or "page 4" in a reason.
const std::vector<BRect> kPages(3, BRect(0, 0, 100, 100));

status_t Check(const Bytes& job, std::vector<off_t>* starts, std::string* reason)
{
    // Reads the job's bytes in place, so the job has to outlive the stream.
    BMemoryIO stream(job.data(), job.size());
    return check_spool_file(&stream, starts, reason);
}

// Where the flattened picture of a page's first picture record starts: after the picture
// count, the record's header and the placement.
constexpr size_t kFirstPictureAt = 4 + 48 + 24;

TEST(SpoolCheck, AWholeJobPassesWithWhereEveryPageStarts)
{
    std::vector<off_t> expected;
    const Bytes job = Job(kPages, &expected);
    std::vector<off_t> starts;
    std::string reason;
    ASSERT_EQ(Check(job, &starts, &reason), B_OK) << reason;
    EXPECT_EQ(starts, expected);
}

TEST(SpoolCheck, CopiesAreTheOnesTheCommandLineAllows)
{
    // Both ends of the range and their neighbours: 1 and 9999 pass, 0 and 10000 do not.
    const struct {
        int32 copies;
        status_t status;
    } cases[] = {{1, B_OK}, {9999, B_OK}, {10000, B_BAD_DATA}, {0, B_BAD_DATA}};
    for (const auto& c : cases) {
        BMessage settings;
        settings.AddInt32("copies", c.copies);
        std::vector<off_t> starts;
        std::string reason;
        EXPECT_EQ(Check(Job(kPages, nullptr, settings), &starts, &reason), c.status)
            << c.copies << ": " << reason;
    }
}

TEST(SpoolCheck, DamagedJobsAreRefusedWithTheirReason)
{
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
        const char* reason;
    };
    // Offset 4 holds the page count, so 2 and 4 both contradict the three pages written. A single
    // byte after the last page is taken for the beginning of a fourth, hence "page 4".
    const Case cases[] = {
        {"a page more than counted", [](Bytes& b) { store_le32(&b[4], 2); }, "number of pages"},
        {"a page less than counted", [](Bytes& b) { store_le32(&b[4], 4); }, "number of pages"},
        {"unknown version", [](Bytes& b) { store_le32(&b[8], 7); }, "version"},
        {"first page elsewhere", [](Bytes& b) { store_le32(&b[12], 29); }, "first page"},
        {"bytes after the last page", [](Bytes& b) { b.push_back(0); }, "page 4 cannot be read"},
        {"the last page cut short", [](Bytes& b) { b.resize(b.size() - 3); }, "page 3 cannot"},
        {"the last page's picture damaged",
         [](Bytes& b) {
             // The job is built again to learn its page starts. The damaged byte lies 4 + 48 + 24
             // = 76 bytes into the last page, and flipping all its bits changes it whatever its
             // value.
             std::vector<off_t> starts;
             b = Job(kPages, &starts);
             b[size_t(starts.back()) + kFirstPictureAt] ^= 0xFF;
         },
         "page 3 cannot be read"},
        {"settings cut short", [](Bytes& b) { b.resize(40); }, "header or settings"},
        {"a page too large for a bitmap",
         [](Bytes& b) {
             // The first page is sound, so the reason has to name the second, 9000 wide.
             b = Job({BRect(0, 0, 100, 100), BRect(0, 0, 9000, 10)});
         },
         "page 2 cannot be read"},
    };
    for (const Case& c : cases) {
        // Every row damages a job of its own, so no damage carries over.
        Bytes job = Job(kPages);
        c.damage(job);
        std::vector<off_t> starts;
        std::string reason;
        EXPECT_EQ(Check(job, &starts, &reason), B_BAD_DATA) << c.name;
        // The expected text is just a part of the reason, so the rest of its wording may change.
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.name << ": " << reason;
    }
}

} // namespace
