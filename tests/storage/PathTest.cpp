/*
 * Checks how paths are joined, normalised, copied and built from directories and entries. The
 * fixture's link to a real directory makes the two treatments differ: a path kept as given still
 * contains the link, while a normalised one has it resolved. Failure tests also look at the object
 * afterwards, since a failed call leaves the path unset.
 */
#include <Directory.h>
#include <Entry.h>
#include <Path.h>

#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "TemporaryDirectory.h"

namespace
{

// root/real/sub, and root/link -> real.
class PathTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(fRoot.Path().empty());
        // realpath allocates the result when given no buffer, so it is freed here. The build tree
        // itself may lie behind a link, so normalised paths are compared with this form of the
        // root.
        char* real = realpath(fRoot.Path().c_str(), nullptr);
        fReal = real;
        free(real);
        ASSERT_EQ(mkdir((fRoot / "real").c_str(), 0755), 0);
        ASSERT_EQ(mkdir((fRoot / "real/sub").c_str(), 0755), 0);
        ASSERT_EQ(symlink("real", (fRoot / "link").c_str()), 0);
    }

    TemporaryDirectory fRoot;
    std::string fReal; // the root with no link in it
};

TEST_F(PathTest, AppendKeepsComponentsAsGivenUnlessAskedToNormalize)
{
    BPath path(fRoot.Path().c_str());
    ASSERT_EQ(path.Append("link"), B_OK);
    ASSERT_EQ(path.Append("sub/../."), B_OK);
    // Nothing is resolved, so the link and both dot components remain.
    EXPECT_EQ(std::string(path.Path()), fRoot / "link/sub/../.");

    BPath normalized(fRoot.Path().c_str());
    ASSERT_EQ(normalized.Append("link/sub/../.", true), B_OK);
    // "link" leads to "real", "sub/.." goes down and back up, and "." adds nothing.
    EXPECT_EQ(std::string(normalized.Path()), fReal + "/real");

    // The last component need not exist to be normalised; the ones above it must.
    ASSERT_EQ(normalized.SetTo((fRoot / "link/new-file").c_str(), nullptr, true), B_OK);
    EXPECT_EQ(std::string(normalized.Path()), fReal + "/real/new-file");
    EXPECT_EQ(normalized.SetTo((fRoot / "no/such").c_str(), nullptr, true), B_ENTRY_NOT_FOUND);
    // The failed call also discards the path the object held before.
    EXPECT_EQ(normalized.Path(), nullptr);
}

TEST_F(PathTest, SetToJoinsLeafAndMakesRelativePathsAbsolute)
{
    BPath path(fRoot.Path().c_str(), "real/sub");
    EXPECT_EQ(std::string(path.Path()), fRoot / "real/sub");
    EXPECT_STREQ(path.Leaf(), "sub");

    // Slashes at the end are dropped.
    BPath trailing((fRoot.Path() + "/real//").c_str());
    EXPECT_EQ(std::string(trailing.Path()), fRoot / "real");

    char* cwd = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(fRoot.Path().c_str()), 0);
    // The path is made absolute while the root is the working directory. Changing back before the
    // comparison shows that it does not depend on the working directory later.
    BPath relative("real", "sub");
    ASSERT_EQ(chdir(cwd), 0);
    free(cwd);
    EXPECT_EQ(std::string(relative.Path()), fRoot / "real/sub");
}

TEST_F(PathTest, ParentsAndCopies)
{
    BPath path((fRoot / "real/sub").c_str());
    BPath parent;
    ASSERT_EQ(path.GetParent(&parent), B_OK);
    EXPECT_EQ(std::string(parent.Path()), fRoot / "real");
    BPath top("/tmp");
    ASSERT_EQ(top.GetParent(&parent), B_OK);
    EXPECT_STREQ(parent.Path(), "/");
    // The root directory has no parent, which is reported as an error.
    EXPECT_EQ(parent.GetParent(&top), B_ENTRY_NOT_FOUND);

    BPath copy(path);
    // Clearing the source must not affect the copy.
    path.Unset();
    EXPECT_EQ(std::string(copy.Path()), fRoot / "real/sub");
    // Assigning an unset path clears the target as well.
    copy = path;
    EXPECT_EQ(copy.InitCheck(), B_NO_INIT);
    EXPECT_EQ(copy.Path(), nullptr);
}

TEST_F(PathTest, BadComponentsUnsetThePath)
{
    struct Case {
        const char* what;
        const char* component;
    };
    const Case cases[] = {{"absolute", "/etc"}, {"null", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BPath path(fRoot.Path().c_str());
        EXPECT_EQ(path.Append(c.component), B_BAD_VALUE);
        EXPECT_EQ(path.InitCheck(), B_BAD_VALUE);
        EXPECT_EQ(path.Path(), nullptr);
        // The error sticks: even a valid component is refused until the path is set again.
        EXPECT_EQ(path.Append("more"), B_BAD_VALUE);
    }
    EXPECT_EQ(BPath("").InitCheck(), B_BAD_VALUE);
    // A leaf has to be relative, like an appended component.
    EXPECT_EQ(BPath("/a", "/b").InitCheck(), B_BAD_VALUE);
    BPath unset;
    // A path that was never set reports B_NO_INIT, unlike one spoilt by a bad component.
    EXPECT_EQ(unset.Append("x"), B_NO_INIT);
    EXPECT_EQ(unset.Leaf(), nullptr);
}

TEST_F(PathTest, FromDirectoryAndEntry)
{
    BDirectory directory((fRoot / "link").c_str());
    ASSERT_EQ(directory.InitCheck(), B_OK);
    // No leaf and no normalisation: the directory's path as it was opened.
    BPath path(&directory, nullptr);
    EXPECT_EQ(std::string(path.Path()), fRoot / "link");
    // Normalising replaces the link the directory was opened through with its target.
    ASSERT_EQ(path.SetTo(&directory, "sub", true), B_OK);
    EXPECT_EQ(std::string(path.Path()), fReal + "/real/sub");

    BEntry entry((fRoot / "real/sub").c_str());
    ASSERT_EQ(path.SetTo(&entry), B_OK);
    EXPECT_EQ(std::string(path.Path()), fRoot / "real/sub");

    BDirectory unset;
    // The directory's own state is not passed on; an unset one counts as a bad argument.
    EXPECT_EQ(path.SetTo(&unset, nullptr), B_BAD_VALUE);
}

} // namespace
