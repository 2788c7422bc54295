/*
 * Checks typed attributes on files and directories, both through the node class and by looking at
 * the extended attributes the system stores for them. The fixture opens one file and skips its
 * tests where the file system cannot hold user attributes. Values are compared as strings with an
 * explicit length, since many contain zero bytes. The last test covers the opposite case, a file
 * system that has no such attributes.
 */
#include <Directory.h>
#include <Node.h>

#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/xattr.h>
#include <vector>

#include "TemporaryDirectory.h"

namespace
{

constexpr type_code kStringType = B_STRING_TYPE;

// Gives each test an open node on a fresh file. Read goes through that node, while RawValue asks
// the system directly.
class NodeAttributes : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(fRoot.Path().empty());
        fFile = fRoot / "file";
        std::ofstream(fFile) << "contents";
        // Tries a plain attribute first, as support depends on where the build tree lies. Only
        // ENOTSUP skips; other errors go on and show up in the tests. A skip in SetUp keeps the
        // test body from running.
        if (setxattr(fFile.c_str(), "user.probe", "x", 1, 0) != 0 && errno == ENOTSUP)
            GTEST_SKIP() << "the build tree's file system stores no user attributes";
        ASSERT_EQ(fNode.SetTo(fFile.c_str()), B_OK);
    }

    // Returns exactly the bytes that were read, zeros included. A length below the value's size
    // tests a short buffer; an error is recorded and gives an empty string.
    std::string Read(const char* name, off_t offset = 0, size_t length = 512)
    {
        std::vector<char> buffer(length);
        ssize_t read = fNode.ReadAttr(name, kStringType, offset, buffer.data(), length);
        EXPECT_GE(read, 0) << name;
        return std::string(buffer.data(), read > 0 ? size_t(read) : 0);
    }

    // Takes the full system name with its "user." prefix and returns the stored bytes, type code
    // included.
    std::string RawValue(const char* name)
    {
        char buffer[256];
        ssize_t size = getxattr(fFile.c_str(), name, buffer, sizeof(buffer));
        return std::string(buffer, size > 0 ? size_t(size) : 0);
    }

    TemporaryDirectory fRoot;
    std::string fFile;
    BNode fNode;
};

TEST_F(NodeAttributes, ValuesRoundTripWithTheirTypeAndExactLength)
{
    struct Case {
        const char* name;
        type_code type;
        // A string with its own length, because a plain C string would end at the zero byte in
        // "with_nul" and "binary".
        std::string value;
    };
    const Case cases[] = {
        {"printer_model", B_STRING_TYPE, "BJC-250"},
        {"with_nul", B_STRING_TYPE, std::string("BJC-250\0", 8)},
        {"binary", B_RAW_TYPE, std::string("\x00\xff\x01\x80", 4)},
        {"empty", B_INT32_TYPE, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The returned count covers the value alone. For "empty" it is 0, yet the attribute exists
        // and keeps its type.
        EXPECT_EQ(fNode.WriteAttr(c.name, c.type, 0, c.value.data(), c.value.size()),
                  ssize_t(c.value.size()));
        EXPECT_EQ(Read(c.name), c.value);
        attr_info info;
        ASSERT_EQ(fNode.GetAttrInfo(c.name, &info), B_OK);
        EXPECT_EQ(info.type, c.type);
        // The stored type code is not part of the reported size.
        EXPECT_EQ(info.size, off_t(c.value.size()));
    }
}

TEST_F(NodeAttributes, StoredFormIsLittleEndianTypeThenBytes)
{
    ASSERT_EQ(fNode.WriteAttr("transport", B_STRING_TYPE, 0, "File", 4), 4);
    // Eight bytes are stored: the type code 'CSTR' with its low byte first, then the four bytes of
    // the value.
    EXPECT_EQ(RawValue("user.transport"), std::string("RTSCFile"));
}

TEST_F(NodeAttributes, OffsetsAndShortBuffers)
{
    ASSERT_EQ(fNode.WriteAttr("a", kStringType, 0, "hello world", 11), 11);
    // The value has 11 bytes: offset 6 starts at "world", and offset 11 or beyond reads nothing
    // without being an error.
    EXPECT_EQ(Read("a", 0, 5), "hello");
    EXPECT_EQ(Read("a", 6), "world");
    EXPECT_EQ(Read("a", 11), "");
    EXPECT_EQ(Read("a", 1000), "");

    // Beyond offset 0 a write goes into the value and extends it, zero-filling any gap.
    ASSERT_EQ(fNode.WriteAttr("a", kStringType, 5, "XY", 2), 2);
    // Bytes 5 and 6, the space and the "w", are replaced; the length stays 11.
    EXPECT_EQ(Read("a"), "helloXYorld");
    // The value ends at 11, so bytes 11 and 12 become zeros and the new length is 14.
    ASSERT_EQ(fNode.WriteAttr("a", kStringType, 13, "!", 1), 1);
    EXPECT_EQ(Read("a"), std::string("helloXYorld\0\0!", 14));

    // At offset 0 the value is replaced, however long it was, and takes the new type.
    ASSERT_EQ(fNode.WriteAttr("a", B_RAW_TYPE, 0, "hi", 2), 2);
    EXPECT_EQ(Read("a"), "hi");
    attr_info info;
    ASSERT_EQ(fNode.GetAttrInfo("a", &info), B_OK);
    EXPECT_EQ(info.type, uint32(B_RAW_TYPE));

    // A write at an offset into a missing attribute creates it.
    ASSERT_EQ(fNode.WriteAttr("b", kStringType, 2, "z", 1), 1);
    // The two bytes before the offset are filled with zeros.
    EXPECT_EQ(Read("b"), std::string("\0\0z", 3));
}

TEST_F(NodeAttributes, MissingAndRemovedAttributes)
{
    char buffer[16];
    attr_info info;
    EXPECT_EQ(fNode.ReadAttr("missing", kStringType, 0, buffer, sizeof(buffer)), B_ENTRY_NOT_FOUND);
    EXPECT_EQ(fNode.GetAttrInfo("missing", &info), B_ENTRY_NOT_FOUND);
    EXPECT_EQ(fNode.RemoveAttr("missing"), B_ENTRY_NOT_FOUND);

    ASSERT_EQ(fNode.WriteAttr("gone", kStringType, 0, "x", 1), 1);
    EXPECT_EQ(fNode.RemoveAttr("gone"), B_OK);
    EXPECT_EQ(fNode.ReadAttr("gone", kStringType, 0, buffer, sizeof(buffer)), B_ENTRY_NOT_FOUND);
}

TEST_F(NodeAttributes, DirectoriesCarryAttributes)
{
    std::string printer = fRoot / "printer";
    ASSERT_EQ(mkdir(printer.c_str(), 0755), 0);
    {
        // This node is gone before the directory is opened, so the value must come from the file
        // system and not from the object.
        BNode node(printer.c_str());
        ASSERT_EQ(node.InitCheck(), B_OK);
        ASSERT_EQ(node.WriteAttr("printer_model", kStringType, 0, "BJC-80", 6), 6);
    }
    BDirectory directory(printer.c_str());
    char buffer[512];
    ASSERT_EQ(directory.ReadAttr("printer_model", kStringType, 0, buffer, sizeof(buffer)), 6);
    EXPECT_EQ(std::string(buffer, 6), "BJC-80");
}

TEST_F(NodeAttributes, BadRequestsFailCleanly)
{
    char buffer[16];
    // With the "user." prefix this makes 256 bytes, one more than the 255 Linux allows for an
    // attribute name.
    std::string longName(251, 'n');
    EXPECT_EQ(fNode.WriteAttr("", kStringType, 0, "x", 1), B_BAD_VALUE);
    EXPECT_EQ(fNode.WriteAttr(nullptr, kStringType, 0, "x", 1), B_BAD_VALUE);
    EXPECT_EQ(fNode.WriteAttr(longName.c_str(), kStringType, 0, "x", 1), B_NAME_TOO_LONG);
    EXPECT_EQ(fNode.WriteAttr("a", kStringType, -1, "x", 1), B_BAD_VALUE);
    EXPECT_EQ(fNode.ReadAttr("a", kStringType, -1, buffer, 1), B_BAD_VALUE);
    // More than the file system could ever hold is refused before anything is allocated.
    EXPECT_EQ(fNode.WriteAttr("a", kStringType, off_t(1) << 40, "x", 1), B_BAD_VALUE);
    // More than the 65536 bytes Linux allows for one attribute value.
    std::vector<char> huge(70000, 'h');
    EXPECT_EQ(fNode.WriteAttr("a", kStringType, 0, huge.data(), huge.size()), B_BAD_VALUE);

    // A value too short to hold a type code was not written by the kit.
    ASSERT_EQ(setxattr(fFile.c_str(), "user.foreign", "ab", 2, 0), 0);
    // The two stored bytes cannot hold the four of a type code.
    EXPECT_EQ(fNode.ReadAttr("foreign", kStringType, 0, buffer, sizeof(buffer)), B_BAD_DATA);

    BNode unset;
    EXPECT_EQ(unset.ReadAttr("a", kStringType, 0, buffer, sizeof(buffer)), B_NO_INIT);
    BNode missing((fRoot / "missing").c_str());
    EXPECT_EQ(missing.InitCheck(), B_ENTRY_NOT_FOUND);
    // A node that failed to open answers later calls with the error from opening, whereas one
    // never set answers B_NO_INIT.
    EXPECT_EQ(missing.WriteAttr("a", kStringType, 0, "x", 1), B_ENTRY_NOT_FOUND);
}

// Stands outside the fixture because it needs no writable file: the proc file system opens
// normally but stores no user attributes.
TEST(NodeWithoutAttributes, FileSystemWithoutUserAttributesSaysSo)
{
    BNode node("/proc/self/status");
    ASSERT_EQ(node.InitCheck(), B_OK);
    char buffer[16];
    EXPECT_EQ(node.WriteAttr("a", kStringType, 0, "x", 1), B_ATTRIBUTES_NOT_SUPPORTED);
    EXPECT_EQ(node.ReadAttr("a", kStringType, 0, buffer, sizeof(buffer)),
              B_ATTRIBUTES_NOT_SUPPORTED);
}

} // namespace
