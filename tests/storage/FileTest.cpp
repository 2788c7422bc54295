/*
 * Exercises file opening, positioned reading and writing, and access checks on files in a
 * temporary directory. A table runs the open modes against a known starting state and compares the
 * resulting contents through a separate standard stream. The other tests follow one file through a
 * sequence of calls, where each expected position depends on the calls before it.
 */
#include <File.h>

#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "TemporaryDirectory.h"

namespace
{

// Reads the file without the class under test, so that a fault there cannot hide itself. A file
// that cannot be opened gives an empty string.
std::string Contents(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST(File, OpenModes)
{
    TemporaryDirectory root;
    std::string existing = root / "existing";
    std::string fresh = root / "fresh";
    struct Case {
        const char* what;
        // Points at one of the path strings above or at the root's own path, all of which outlive
        // the table.
        const std::string* path;
        uint32 mode;
        status_t status;
        // Null means that the row writes nothing; a null after skips the check of the contents.
        const char* written;
        const char* after;
    };
    // The "overwrite in place" row replaces just the first two bytes of "old text", giving "ABd
    // text", while erasing first leaves only "AB".
    const Case cases[] = {
        {"missing without create", &fresh, B_READ_WRITE, B_ENTRY_NOT_FOUND, nullptr, nullptr},
        {"create", &fresh, B_WRITE_ONLY | B_CREATE_FILE, B_OK, "new", "new"},
        {"overwrite in place", &existing, B_WRITE_ONLY, B_OK, "AB", "ABd text"},
        {"erase", &existing, B_WRITE_ONLY | B_ERASE_FILE, B_OK, "AB", "AB"},
        {"open at end", &existing, B_WRITE_ONLY | B_OPEN_AT_END, B_OK, "++", "old text++"},
        {"fail if exists", &existing, B_WRITE_ONLY | B_CREATE_FILE | B_FAIL_IF_EXISTS,
         B_FILE_EXISTS, nullptr, "old text"},
        {"a directory", &root.Path(), B_READ_ONLY, B_IS_A_DIRECTORY, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both files are reset for each row, so no row depends on what an earlier one wrote.
        std::ofstream(existing, std::ios::trunc) << "old text";
        unlink(fresh.c_str());
        BFile file(c.path->c_str(), c.mode);
        ASSERT_EQ(file.InitCheck(), c.status);
        if (c.written != nullptr) {
            EXPECT_EQ(file.Write(c.written, strlen(c.written)), ssize_t(strlen(c.written)));
        }
        // The file is let go before its contents are read back by path.
        file.Unset();
        if (c.after != nullptr) {
            EXPECT_EQ(Contents(*c.path), c.after);
        }
    }
}

TEST(File, NewFilesAreNotWritableByOthers)
{
    TemporaryDirectory root;
    // With the umask cleared, the mode checked below is the one the class asked for. The old mask
    // returns before any assertion can leave the test.
    mode_t old = umask(0);
    BFile file((root / "f").c_str(), B_WRITE_ONLY | B_CREATE_FILE);
    umask(old);
    ASSERT_EQ(file.InitCheck(), B_OK);
    struct stat st;
    ASSERT_EQ(file.GetStat(&st), B_OK);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST(File, PositionedStream)
{
    TemporaryDirectory root;
    BFile file((root / "f").c_str(), B_READ_WRITE | B_CREATE_FILE);
    ASSERT_EQ(file.InitCheck(), B_OK);
    EXPECT_TRUE(file.IsReadable());
    EXPECT_TRUE(file.IsWritable());
    ASSERT_EQ(file.Write("0123456789", 10), 10);
    EXPECT_EQ(file.Position(), 10);

    char buffer[8] = {};
    // From 2, reading 3 bytes leads to position 5, and one further is 6. One before the end of 10
    // bytes is 9, where a request for 8 bytes gets the single one left, and the next gets 0.
    EXPECT_EQ(file.Seek(2, SEEK_MODE_SET), 2);
    EXPECT_EQ(file.Read(buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 3), "234");
    EXPECT_EQ(file.Seek(1, SEEK_MODE_CURRENT), 6);
    EXPECT_EQ(file.Seek(-1, SEEK_MODE_END), 9);
    EXPECT_EQ(file.Read(buffer, 8), 1);
    EXPECT_EQ(file.Read(buffer, 8), 0);

    // ReadAt and WriteAt leave the position alone.
    EXPECT_EQ(file.WriteAt(0, "ab", 2), 2);
    EXPECT_EQ(file.ReadAt(0, buffer, 4), 4);
    // Only the first two bytes were overwritten, so "23" remains from the digits.
    EXPECT_EQ(std::string(buffer, 4), "ab23");
    EXPECT_EQ(file.Position(), 10);

    off_t size = 0;
    // Shortens the file from 10 bytes to 4.
    EXPECT_EQ(file.SetSize(4), B_OK);
    EXPECT_EQ(file.GetSize(&size), B_OK);
    EXPECT_EQ(size, 4);

    EXPECT_EQ(file.Seek(0, 7), B_BAD_VALUE);
    // A seek that would land before the start is refused, as is an unknown mode.
    EXPECT_EQ(file.Seek(-20, SEEK_MODE_SET), B_BAD_VALUE);
    EXPECT_EQ(file.ReadAt(-1, buffer, 1), B_BAD_VALUE);
}

TEST(File, AccessModeIsEnforced)
{
    TemporaryDirectory root;
    std::string path = root / "f";
    std::ofstream(path) << "x";
    char buffer[4];
    BFile reader(path.c_str(), B_READ_ONLY);
    EXPECT_FALSE(reader.IsWritable());
    // The file exists and could be opened, so the refusal comes from the mode of this object.
    EXPECT_EQ(reader.Write("y", 1), B_NOT_ALLOWED);
    EXPECT_EQ(reader.SetSize(0), B_NOT_ALLOWED);
    BFile writer(path.c_str(), B_WRITE_ONLY);
    EXPECT_FALSE(writer.IsReadable());
    EXPECT_EQ(writer.Read(buffer, 1), B_NOT_ALLOWED);
    BFile unset;
    EXPECT_EQ(unset.Read(buffer, 1), B_NO_INIT);
    // Mode bits the class does not accept are refused when opening.
    EXPECT_EQ(BFile(path.c_str(), 0x40000000).InitCheck(), B_BAD_VALUE);
}

} // namespace
