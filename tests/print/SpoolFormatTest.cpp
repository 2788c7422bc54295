/*
 * Lays a spool job out in memory, reads it back, then spoils single parts of it to see which
 * status the reader gives. The tests that look at bytes start from the same two-page job, written
 * in a fixed order: header and settings, a picture count and its records for each page, and the
 * page count last. They find the page records through the offset stored at byte 12. The final test
 * touches no bytes and hands a filled-in struct to the job check instead.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <ByteOrder.h>
#include <DataIO.h>
#include <Message.h>
#include <Picture.h>
#include <SpoolFormat.h>

#include "SmallPicture.h"

namespace
{

using Bytes = std::vector<uint8>;

// A job of two pages, one picture on the first and none on the second, as the writer lays
// it out.
Bytes WrittenJob()
{
    BMallocIO io;
    BSpoolWriter writer(&io);
    BMessage settings(four_char_code("okok"));
    settings.AddInt32("copies", 3);
    EXPECT_EQ(writer.WriteHeader(settings), B_OK);
    EXPECT_EQ(writer.WritePictureCount(1), B_OK);
    EXPECT_EQ(writer.WritePicture({BPoint(2, 3), BRect(10, 20, 110, 220)}, *SmallPicture()), B_OK);
    EXPECT_EQ(writer.WritePictureCount(0), B_OK);
    // This adds nothing at the end of the stream: the count lands at byte 4 of the header, so the
    // writer has to go back for it.
    EXPECT_EQ(writer.WritePageCount(2), B_OK);
    // The buffer belongs to io, so its bytes are copied out before io goes out of scope.
    const auto* data = static_cast<const uint8*>(io.Buffer());
    return Bytes(data, data + io.BufferLength());
}

TEST(SpoolFormat, WrittenJobReadsBack)
{
    Bytes bytes = WrittenJob();
    BMemoryIO io(bytes.data(), bytes.size());
    BSpoolReader reader(&io);

    spool_header header;
    ASSERT_EQ(reader.ReadHeader(&header), B_OK);
    EXPECT_TRUE(header.has_magic);
    EXPECT_EQ(header.page_count, 2);
    EXPECT_EQ(header.version, BSpoolWriter::kVersion);
    BMessage settings;
    ASSERT_EQ(reader.ReadSettings(&settings), B_OK);
    EXPECT_EQ(settings.FindInt32("copies"), 3);
    // The settings must end exactly where the header says the first page begins.
    EXPECT_EQ(off_t(header.first_page_offset), io.Position());
    // The check has to leave the stream where it was, because the picture count is read from that
    // same position next.
    EXPECT_EQ(reader.CheckRoomForPages(2), B_OK);

    int32 count = -1;
    ASSERT_EQ(reader.ReadPictureCount(&count), B_OK);
    ASSERT_EQ(count, 1);
    spool_picture placement;
    BPicture picture;
    ASSERT_EQ(reader.ReadPicture(&placement, &picture), B_OK);
    EXPECT_EQ(placement.where, BPoint(2, 3));
    EXPECT_EQ(placement.frame, BRect(10, 20, 110, 220));
    ASSERT_EQ(reader.ReadPictureCount(&count), B_OK);
    EXPECT_EQ(count, 0);
    // The second page is nothing but its four-byte count of 0, and no byte follows it.
    EXPECT_EQ(io.Position(), off_t(bytes.size()));
}

// The numbers are little-endian whatever the machine; the placement follows the 48-byte
// picture header, which the reader steps over without looking at it.
TEST(SpoolFormat, LayoutOnDisk)
{
    const Bytes bytes = WrittenJob();
    ASSERT_GE(bytes.size(), B_SPOOL_HEADER_SIZE);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "Spol");
    EXPECT_EQ(load_le32(&bytes[4]), 2u);
    EXPECT_EQ(load_le32(&bytes[8]), 1u);
    // With the first page at offset P, its count takes bytes P to P + 3 and the first picture
    // record starts at P + 4.
    const size_t firstPage = load_le32(&bytes[12]);
    EXPECT_EQ(load_le32(&bytes[firstPage]), 1u);
    const uint8* record = &bytes[firstPage + 4];
    EXPECT_EQ(std::string(record, record + 4), "Pict");
    // Pictures recorded by the same calls flatten to the same size, so a fresh one gives the
    // length the record must state.
    EXPECT_EQ(load_le32(record + 4), uint32(SmallPicture()->FlattenedSize()));
    // The placement starts with its point, two floats of 4 bytes, so the frame's left edge lies 8
    // bytes into it. The bits are loaded as an integer to settle the byte order and only then
    // copied into a float.
    uint32 bits = load_le32(record + 48 + 8);
    float left;
    std::memcpy(&left, &bits, sizeof(left));
    EXPECT_EQ(left, 10);
}

TEST(SpoolFormat, DamagedRecordsAreBadData)
{
    const Bytes job = WrittenJob();
    const size_t firstPage = load_le32(&job[12]);
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
    };
    // Offsets count from the first page: 4 bytes of picture count, 48 of picture header, 24 of
    // placement, then the flattened picture. Cutting at 4 + 48 + 10 leaves 10 of the 24 placement
    // bytes, and filling from 4 + 72 spoils the picture data while the placement stays whole.
    const Case cases[] = {
        {"picture count cut short", [&](Bytes& b) { b.resize(firstPage + 2); }},
        {"negative picture count", [&](Bytes& b) { store_le32(&b[firstPage], uint32(-1)); }},
        {"too many pictures", [&](Bytes& b) { store_le32(&b[firstPage], 65537); }},
        {"placement cut short", [&](Bytes& b) { b.resize(firstPage + 4 + 48 + 10); }},
        {"frame not finite",
         [&](Bytes& b) {
             // Byte 16 of the placement is past the point (8 bytes) and the frame's left and top
             // (4 each), so the NaN becomes its right edge.
             const float nan = std::nanf("");
             uint32 bits;
             std::memcpy(&bits, &nan, sizeof(bits));
             store_le32(&b[firstPage + 4 + 48 + 16], bits);
         }},
        {"picture that does not unflatten",
         [&](Bytes& b) { std::fill(b.begin() + long(firstPage + 4 + 72), b.end(), 0x7A); }},
    };
    for (const Case& c : cases) {
        Bytes bytes = job;
        c.damage(bytes);
        BMemoryIO io(bytes.data(), bytes.size());
        // The reader takes the picture count from the current position, so the header and settings
        // are skipped by hand.
        io.Seek(off_t(firstPage), SEEK_MODE_SET);
        BSpoolReader reader(&io);
        int32 count = 0;
        status_t status = reader.ReadPictureCount(&count);
        // A bad count ends the case here; damage further on shows up only when the picture itself
        // is read.
        if (status == B_OK) {
            spool_picture placement;
            BPicture picture;
            status = reader.ReadPicture(&placement, &picture);
        }
        EXPECT_EQ(status, B_BAD_DATA) << c.name;
    }
}

TEST(SpoolFormat, HeaderAndSettingsDamage)
{
    Bytes bytes = WrittenJob();
    // The fields at bytes 0, 4, 8 and 12 all fit into 20 bytes, yet a header that is not whole
    // must be refused.
    Bytes cut(bytes.begin(), bytes.begin() + 20);
    BMemoryIO cutIo(cut.data(), cut.size());
    spool_header header;
    EXPECT_EQ(BSpoolReader(&cutIo).ReadHeader(&header), B_BAD_DATA);

    std::fill(bytes.begin() + B_SPOOL_HEADER_SIZE, bytes.begin() + B_SPOOL_HEADER_SIZE + 8, 0);
    BMemoryIO io(bytes.data(), bytes.size());
    BMessage settings;
    EXPECT_EQ(BSpoolReader(&io).ReadSettings(&settings), B_BAD_DATA);

    // Each page record holds its picture count at the least.
    BMemoryIO small(bytes.data(), B_SPOOL_HEADER_SIZE + 8);
    // From here 8 bytes remain: two pages need 2 * 4 = 8 and fit, three need 12 and do not. Both
    // checks share this stream, so the first must not move it.
    small.Seek(B_SPOOL_HEADER_SIZE, SEEK_MODE_SET);
    EXPECT_EQ(BSpoolReader(&small).CheckRoomForPages(2), B_OK);
    EXPECT_EQ(BSpoolReader(&small).CheckRoomForPages(3), B_BAD_DATA);
}

TEST(SpoolFormat, JobChecks)
{
    spool_job good;
    // The values that have to agree are the page count with pages_present (2) and the first page's
    // offset with settings_end (100). Each failing case below breaks one rule.
    good.header = {true, 2, BSpoolWriter::kVersion, 100};
    good.settings_end = 100;
    good.pages_present = 2;
    struct Case {
        const char* name;
        std::function<void(spool_job&)> change;
        const char* reason; // null for a job that passes
    };
    const Case cases[] = {
        {"whole", [](spool_job&) {}, nullptr},
        {"no magic", [](spool_job& j) { j.header.has_magic = false; }, "does not start"},
        {"unknown version", [](spool_job& j) { j.header.version = 2; }, "version"},
        {"first page elsewhere", [](spool_job& j) { j.header.first_page_offset = 96; }, "first"},
        {"a page more than counted", [](spool_job& j) { j.pages_present = 3; }, "number of pages"},
        {"a page less", [](spool_job& j) { j.pages_present = 1; }, "number of pages"},
        {"negative count", [](spool_job& j) { j.header.page_count = -1; }, "number of pages"},
    };
    for (const Case& c : cases) {
        spool_job job = good;
        c.change(job);
        const char* reason = nullptr;
        const status_t status = check_spool_job(job, &reason);
        if (c.reason == nullptr) {
            EXPECT_EQ(status, B_OK) << c.name;
        } else {
            EXPECT_EQ(status, B_BAD_DATA) << c.name;
            // A null reason would make the std::string below undefined, so the test stops here
            // instead.
            ASSERT_NE(reason, nullptr) << c.name;
            EXPECT_NE(std::string(reason).find(c.reason), std::string::npos) << reason;
        }
    }
}

} // namespace
