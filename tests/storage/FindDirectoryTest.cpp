/*
 * Checks which paths find_directory and temporary_directory derive from environment variables, and
 * which directories find_directory creates. The tests change variables through a
 * ScopedEnvironment, whose destructor restores the old values, so no case leaks into the next.
 * Lookups that should succeed mostly go through Find, which turns the BPath into a string to
 * compare.
 */
#include <FindDirectory.h>
#include <Path.h>

#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "ScopedEnvironment.h"
#include "TemporaryDirectory.h"

namespace
{

// A failed lookup is recorded as a test failure without ending the test, and path is read only
// after success.
std::string Find(directory_which which, bool create = false)
{
    BPath path;
    status_t status = find_directory(which, &path, create);
    EXPECT_EQ(status, B_OK);
    return status == B_OK ? std::string(path.Path()) : std::string();
}

TEST(FindDirectory, MapsCodesOntoTheTwoRoots)
{
    ScopedEnvironment environment;
    environment.Set("STIPPLE_SYSTEM_ROOT", "/opt/stipple-system");
    environment.Set("STIPPLE_HOME", "/home/someone/stipple");
    EXPECT_EQ(Find(B_SYSTEM_ADDONS_DIRECTORY), "/opt/stipple-system/add-ons");
    EXPECT_EQ(Find(B_SYSTEM_ETC_DIRECTORY), "/opt/stipple-system/etc");
    EXPECT_EQ(Find(B_USER_ADDONS_DIRECTORY), "/home/someone/stipple/add-ons");
    EXPECT_EQ(Find(B_USER_SETTINGS_DIRECTORY), "/home/someone/stipple/settings");

    BPath path;
    // A code outside the known set and a null path must both be refused with B_BAD_VALUE.
    EXPECT_EQ(find_directory(directory_which(1000), &path), B_BAD_VALUE);
    EXPECT_EQ(find_directory(directory_which(3003), &path), B_BAD_VALUE);
    EXPECT_EQ(find_directory(B_USER_SETTINGS_DIRECTORY, nullptr), B_BAD_VALUE);
}

TEST(FindDirectory, UserRootFallsBackToXdgThenHome)
{
    struct Case {
        const char* what;
        const char* home;
        const char* xdg;
        const char* expected;
    };
    const Case cases[] = {
        {"config home", "/h", "/xdg", "/xdg/stipple/settings"},
        {"relative config home is ignored", "/h", "xdg", "/h/.config/stipple/settings"},
        {"home", "/h", nullptr, "/h/.config/stipple/settings"},
        {"empty values count as unset", "/h", "", "/h/.config/stipple/settings"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedEnvironment environment;
        // STIPPLE_HOME names the user root outright, so a value inherited from the caller's shell
        // would hide the fallback under test.
        environment.Set("STIPPLE_HOME", nullptr);
        environment.Set("HOME", c.home);
        environment.Set("XDG_CONFIG_HOME", c.xdg);
        EXPECT_EQ(Find(B_USER_SETTINGS_DIRECTORY), c.expected);
    }
}

TEST(FindDirectory, TemporaryFilesGoToTmpdirElseTmp)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/var/spool/job", "/var/spool/job"}, {"", "/tmp"}, {nullptr, "/tmp"}};
    for (const auto& [tmpdir, expected] : cases) {
        // Declared inside the loop, so that TMPDIR is restored before the next case starts.
        ScopedEnvironment environment;
        environment.Set("TMPDIR", tmpdir);
        EXPECT_EQ(temporary_directory(), expected) << (tmpdir ? tmpdir : "unset");
    }
}

TEST(FindDirectory, SystemRootDefaultsToStippleBesideTheKit)
{
    // Linked into this test program, the kit lies in the program itself.
    ScopedEnvironment environment;
    environment.Set("STIPPLE_SYSTEM_ROOT", nullptr);
    char program[4096];
    // readlink does not terminate what it writes, so the string below is built from the returned
    // length.
    ssize_t length = readlink("/proc/self/exe", program, sizeof(program) - 1);
    ASSERT_GT(length, 0);
    std::string directory(program, size_t(length));
    // Cuts the program's name off: /b/tests/run becomes /b/tests, and the expected path is
    // /b/tests/stipple/etc.
    directory.erase(directory.rfind('/'));
    EXPECT_EQ(Find(B_SYSTEM_ETC_DIRECTORY), directory + "/stipple/etc");
}

TEST(FindDirectory, CreatesUserDirectoriesPrivately)
{
    TemporaryDirectory root;
    ScopedEnvironment environment;
    // Only root exists at this point, so the creating lookup has to make two levels, home and
    // settings.
    std::string home = root / "home";
    environment.Set("STIPPLE_HOME", home.c_str());
    BPath path;
    ASSERT_EQ(find_directory(B_USER_SETTINGS_DIRECTORY, &path, false), B_OK);
    struct stat st;
    // Without create the path is still returned, but nothing may appear on disk.
    EXPECT_NE(stat(path.Path(), &st), 0);

    ASSERT_EQ(Find(B_USER_SETTINGS_DIRECTORY, true), home + "/settings");
    for (const std::string& made : {home, home + "/settings"}) {
        ASSERT_EQ(stat(made.c_str(), &st), 0) << made;
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        // The parent made on the way must be as private as the directory asked for: 0700, with no
        // bits for group or others.
        EXPECT_EQ(st.st_mode & 0777, 0700u) << made;
    }
}

} // namespace
