#include <FindDirectory.h>
#include <Path.h>

#include <gtest/gtest.h>
#include <string>

#include "ScopedEnvironment.h"

namespace
{

// The kit as the shared library finds the system root the build tree stages beside it, the
// same layout as an installed tree.
TEST(SharedKit, SystemRootIsStippleBesideTheLibrary)
{
    ScopedEnvironment environment;
    environment.Set("STIPPLE_SYSTEM_ROOT", nullptr);
    BPath path;
    ASSERT_EQ(find_directory(B_SYSTEM_ADDONS_DIRECTORY, &path), B_OK);
    EXPECT_EQ(std::string(path.Path()), STIPPLE_BUILD_DIR "/lib/stipple/add-ons");
}

} // namespace
