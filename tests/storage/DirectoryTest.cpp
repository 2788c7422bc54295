/*
 * Runs the directory and entry classes against a real temporary tree and compares names, paths and
 * status codes. The fixture builds the same small tree before each test, and a helper drains a
 * listing from wherever it stands, so a test can compare what is left with the known names.
 * Several tests go on to change the tree by adding, renaming or removing things, which is why none
 * of them shares it with another.
 */
#include <Directory.h>
#include <Entry.h>
#include <Path.h>

#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "TemporaryDirectory.h"

namespace
{

// Reads the rest of a listing; the status after the last entry goes to *end.
std::multiset<std::string> ListRest(BDirectory& directory, status_t* end)
{
    // A multiset keeps a name that comes up twice, so comparing with the expected names catches
    // repeats as well as omissions.
    std::multiset<std::string> names;
    BEntry entry;
    // Any status but B_OK ends the loop, so callers must look at *end to tell the end of the
    // listing from an error.
    while ((*end = directory.GetNextEntry(&entry)) == B_OK) {
        char name[B_FILE_NAME_LENGTH];
        EXPECT_EQ(entry.GetName(name), B_OK);
        names.insert(name);
    }
    return names;
}

// Starts each test with four entries of different kinds: a file, a dot file, a directory and a
// link whose target does not exist.
class DirectoryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // With an empty root path, fRoot / "subdir" would become "/subdir", so a failed temporary
        // directory must stop the setup here.
        ASSERT_FALSE(fRoot.Path().empty());
        // The stream is a temporary, so the file is closed by the end of the statement.
        std::ofstream(fRoot / "bjc-250") << "class bjc\n";
        std::ofstream(fRoot / ".hidden") << "";
        ASSERT_EQ(mkdir((fRoot / "subdir").c_str(), 0755), 0);
        ASSERT_EQ(symlink("missing-target", (fRoot / "dangling").c_str()), 0);
    }

    TemporaryDirectory fRoot;
    const std::multiset<std::string> fExpected{"bjc-250", ".hidden", "subdir", "dangling"};
};

TEST_F(DirectoryTest, ListsEveryEntryOnceThenReportsEntryNotFound)
{
    BDirectory directory(fRoot.Path().c_str());
    ASSERT_EQ(directory.InitCheck(), B_OK);
    status_t end = B_OK;
    EXPECT_EQ(ListRest(directory, &end), fExpected);
    EXPECT_EQ(end, status_t(0x80006003));
    BEntry entry;
    // An exhausted listing keeps reporting its end until Rewind starts it over.
    EXPECT_EQ(directory.GetNextEntry(&entry), B_ENTRY_NOT_FOUND);

    EXPECT_EQ(directory.Rewind(), B_OK);
    EXPECT_EQ(ListRest(directory, &end), fExpected);
}

TEST_F(DirectoryTest, CountingDoesNotMoveTheListing)
{
    BDirectory directory(fRoot.Path().c_str());
    BEntry first;
    ASSERT_EQ(directory.GetNextEntry(&first), B_OK);
    // One entry has been read by now. The count still covers all 4, and the listing goes on with
    // the other 3.
    EXPECT_EQ(directory.CountEntries(), 4);
    status_t end;
    EXPECT_EQ(ListRest(directory, &end).size(), 3u);
}

TEST_F(DirectoryTest, EntriesAreNotTraversedUnlessAsked)
{
    BDirectory directory(fRoot.Path().c_str());
    BEntry entry;
    char name[B_FILE_NAME_LENGTH] = {};
    // The order of a listing is not fixed, so this reads on until the link turns up. name keeps
    // the last name read, so the assertion after the loop fails if the link never came.
    while (directory.GetNextEntry(&entry) == B_OK && entry.GetName(name) == B_OK &&
           strcmp(name, "dangling") != 0) {
    }
    ASSERT_STREQ(name, "dangling");
    struct stat st;
    ASSERT_EQ(entry.GetStat(&st), B_OK);
    // The link itself is examined: its target is missing, so following it could give neither a
    // stat nor an existing entry.
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_TRUE(entry.Exists());

    ASSERT_EQ(symlink("subdir", (fRoot / "good-link").c_str()), 0);
    // With true the entry stands for the link's target, so its name becomes "subdir" and not
    // "good-link".
    BEntry traversed((fRoot / "good-link").c_str(), true);
    EXPECT_TRUE(traversed.IsDirectory());
    ASSERT_EQ(traversed.GetName(name), B_OK);
    EXPECT_STREQ(name, "subdir");
}

TEST_F(DirectoryTest, ReopensFromTheNodeRefOfADirectory)
{
    std::string printer = fRoot / "subdir";
    node_ref ref;
    {
        // The node lives only in this block, so the reference has to work without the object it
        // came from.
        BNode node(printer.c_str());
        ASSERT_EQ(node.GetNodeRef(&ref), B_OK);
    }
    BDirectory directory(&ref);
    ASSERT_EQ(directory.InitCheck(), B_OK);
    BPath path(&directory, nullptr, false);
    EXPECT_EQ(std::string(path.Path()), printer);
    node_ref again;
    ASSERT_EQ(directory.GetNodeRef(&again), B_OK);
    EXPECT_EQ(again, ref);

    // Once the path leads to another directory the reference no longer opens.
    ASSERT_EQ(rename(printer.c_str(), (fRoot / "moved").c_str()), 0);
    // The old directory lives on as "moved" and keeps its node number, so the new one at the same
    // path is certain to have a different number.
    ASSERT_EQ(mkdir(printer.c_str(), 0755), 0);
    EXPECT_EQ(BDirectory(&ref).InitCheck(), B_ENTRY_NOT_FOUND);

    node_ref unknown;
    // The device is a real one, so the node number alone makes this reference fail.
    unknown.device = ref.device;
    unknown.node = 1;
    EXPECT_EQ(BDirectory(&unknown).InitCheck(), B_ENTRY_NOT_FOUND);
    EXPECT_EQ(directory.SetTo(static_cast<const node_ref*>(nullptr)), B_BAD_VALUE);
}

TEST_F(DirectoryTest, OpeningFailsCleanly)
{
    EXPECT_EQ(BDirectory((fRoot / "bjc-250").c_str()).InitCheck(), B_NOT_A_DIRECTORY);
    EXPECT_EQ(BDirectory((fRoot / "missing").c_str()).InitCheck(), B_ENTRY_NOT_FOUND);
    BDirectory unset;
    BEntry entry;
    EXPECT_EQ(unset.GetNextEntry(&entry), B_NO_INIT);
    // Errors come back through the same return value as the count.
    EXPECT_EQ(unset.CountEntries(), B_NO_INIT);
}

TEST_F(DirectoryTest, Entries)
{
    BEntry file((fRoot / "bjc-250").c_str());
    ASSERT_EQ(file.InitCheck(), B_OK);
    EXPECT_TRUE(file.Exists());
    EXPECT_TRUE(file.IsFile());
    EXPECT_EQ(file.Remove(), B_OK);
    // The entry still names the path after the removal, but nothing is there any more.
    EXPECT_FALSE(file.Exists());

    // An entry may name something that does not exist, but not in a missing directory.
    BEntry abstract((fRoot / "not-yet").c_str());
    EXPECT_EQ(abstract.InitCheck(), B_OK);
    EXPECT_FALSE(abstract.Exists());
    // Here the parent "no" is missing too, which fails already on construction.
    EXPECT_EQ(BEntry((fRoot / "no/such").c_str()).InitCheck(), B_ENTRY_NOT_FOUND);

    BDirectory directory(fRoot.Path().c_str());
    BEntry child(&directory, "subdir");
    EXPECT_TRUE(child.IsDirectory());
    EXPECT_EQ(child.Remove(), B_OK);
    BEntry self;
    // The directory's own entry leads back to the path it was opened with.
    ASSERT_EQ(directory.GetEntry(&self), B_OK);
    BPath path;
    ASSERT_EQ(self.GetPath(&path), B_OK);
    EXPECT_EQ(std::string(path.Path()), fRoot.Path());
}

TEST_F(DirectoryTest, CreatesDirectories)
{
    std::string deep = fRoot / "a/b/c";
    // Neither "a" nor "a/b" exists yet, so the call has to make the whole chain.
    EXPECT_EQ(create_directory(deep.c_str(), 0700), B_OK);
    struct stat st;
    ASSERT_EQ(stat((fRoot / "a").c_str(), &st), 0);
    // The mode applies to the parents made on the way, not just to the last directory.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Repeating the call succeeds, since an existing directory is what was asked for.
    EXPECT_EQ(create_directory(deep.c_str(), 0700), B_OK);
    EXPECT_EQ(create_directory((fRoot / "bjc-250/x").c_str(), 0700), B_NOT_A_DIRECTORY);
    EXPECT_EQ(create_directory((fRoot / "bjc-250").c_str(), 0700), B_NOT_A_DIRECTORY);

    BDirectory parent(fRoot.Path().c_str());
    BDirectory created;
    ASSERT_EQ(parent.CreateDirectory("printers", &created), B_OK);
    EXPECT_EQ(std::string(created.Path()), fRoot / "printers");
    // Unlike create_directory, the method treats an existing directory as an error.
    EXPECT_EQ(parent.CreateDirectory("printers", nullptr), B_FILE_EXISTS);
}

} // namespace
