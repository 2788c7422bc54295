#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <ByteOrder.h>
#include <File.h>

#include "host/spool/ProgressSpoolFile.h"
#include "host/spool/SpoolPipe.h"

namespace
{

// A spool file being written: a header whose page count is still 0, then whatever the test
// appends.
class GrowingFile
{
public:
    GrowingFile()
    {
        char pattern[] = "/tmp/stipple-pipe-XXXXXX";
        int fd = mkstemp(pattern);
        close(fd);
        fPath = pattern;
        fFile.SetTo(fPath.c_str(), B_WRITE_ONLY);
        std::vector<uint8> header(28, 0);
        header[0] = 'S';
        Append(header);
    }
    ~GrowingFile() { unlink(fPath.c_str()); }

    void Append(const std::vector<uint8>& bytes)
    {
        ASSERT_EQ(fFile.WriteAt(fSize, bytes.data(), bytes.size()), ssize_t(bytes.size()));
        fSize += off_t(bytes.size());
    }
    off_t Size() const { return fSize; }
    const char* Path() const { return fPath.c_str(); }

private:
    std::string fPath;
    BFile fFile;
    off_t fSize = 0;
};

// The driver's side of a spool file of three pages whose header is written.
class SpoolPipeTest : public testing::Test
{
protected:
    SpoolPipeTest() { pipe.Publish(file.Size()); }

    GrowingFile file;
    SpoolPipe pipe;
    ProgressSpoolFile spool{file.Path(), "job", &pipe, 3};
};

TEST_F(SpoolPipeTest, TheReaderSeesTheFileAsItWillBe)
{
    // The page count the writer stores only at its end, and room for three page records.
    uint8 header[28];
    ASSERT_EQ(spool.Read(header, sizeof header), 28);
    EXPECT_EQ(header[0], 'S');
    EXPECT_EQ(load_le32(header + 4), 3u);
    off_t size = 0;
    ASSERT_EQ(spool.GetSize(&size), B_OK);
    EXPECT_EQ(size, 28 + 3 * 4);

    // A read past what is written waits for the writer.
    std::vector<uint8> page(100, 0x5A);
    std::vector<uint8> got(100);
    ssize_t read = 0;
    std::thread reader([&] { read = spool.Read(got.data(), got.size()); });
    file.Append(page);
    pipe.Publish(file.Size());
    reader.join();
    EXPECT_EQ(read, 100);
    EXPECT_EQ(got, page);
    ASSERT_EQ(spool.GetSize(&size), B_OK);
    EXPECT_EQ(size, 128 + 2 * 4);

    // Once the writer is done the file is what it holds.
    pipe.Finish(B_OK);
    ASSERT_EQ(spool.ReadAt(0, header, sizeof header), 28);
    EXPECT_EQ(load_le32(header + 4), 0u);
    ASSERT_EQ(spool.GetSize(&size), B_OK);
    EXPECT_EQ(size, 128);
    EXPECT_EQ(spool.Read(got.data(), got.size()), 0);
}

TEST_F(SpoolPipeTest, AWriterThatFailsFailsTheReadsItLeftShort)
{
    uint8 bytes[40];
    std::thread writer([&] { pipe.Finish(B_BAD_DATA); });
    EXPECT_LT(spool.ReadAt(0, bytes, sizeof bytes), 0);
    writer.join();
    EXPECT_EQ(spool.ReadAt(0, bytes, 28), 28);
}

} // namespace
