/*
 * Exercises the add-on calls against a small shared library. The tests load it, look up its
 * function and data by name and kind, unload it, and then check that the old id is refused. Others
 * ask for symbols that must not be found and for files that cannot be loaded.
 */
#include <OS.h>

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <string>

namespace
{

TEST(Image, LoadsFindsCallsAndUnloadsAnAddOn)
{
    image_id image = load_add_on(TEST_ADD_ON);
    ASSERT_GT(image, 0);

    void* address = nullptr;
    ASSERT_EQ(get_image_symbol(image, "add_on_twice_plus_one", B_SYMBOL_TYPE_TEXT, &address), B_OK);
    auto function = reinterpret_cast<int (*)(int)>(address);
    EXPECT_EQ(function(20), 41);
    ASSERT_EQ(get_image_symbol(image, "add_on_data", B_SYMBOL_TYPE_DATA, &address), B_OK);
    EXPECT_EQ(*static_cast<int*>(address), 42);
    EXPECT_EQ(get_image_symbol(image, "add_on_data", B_SYMBOL_TYPE_ANY, &address), B_OK);

    EXPECT_EQ(unload_add_on(image), B_OK);
    // RTLD_NOLOAD returns a handle only if the library is already in memory, so null proves the
    // unload was real.
    EXPECT_EQ(dlopen(TEST_ADD_ON, RTLD_NOW | RTLD_NOLOAD), nullptr) << "still loaded";
    EXPECT_EQ(unload_add_on(image), B_BAD_IMAGE_ID);
    EXPECT_EQ(get_image_symbol(image, "add_on_data", B_SYMBOL_TYPE_ANY, &address), B_BAD_IMAGE_ID);

    // Ids are not handed out twice.
    image_id again = load_add_on(TEST_ADD_ON);
    EXPECT_GT(again, image);
    EXPECT_EQ(unload_add_on(again), B_OK);
}

TEST(Image, SymbolsMustBeTheAddOnsOwnOfTheKindAsked)
{
    image_id image = load_add_on(TEST_ADD_ON);
    ASSERT_GT(image, 0);
    struct Case {
        const char* name;
        int32 type;
    };
    // An unknown name, two names asked for as the wrong kind, and one that belongs to another
    // library.
    const Case cases[] = {
        {"exit_transport", B_SYMBOL_TYPE_TEXT},
        {"add_on_data", B_SYMBOL_TYPE_TEXT},
        {"add_on_twice_plus_one", B_SYMBOL_TYPE_DATA},
        {"malloc", B_SYMBOL_TYPE_ANY}, // found through a library the add-on uses
    };
    for (const Case& c : cases) {
        // A marker value that shows a failed lookup leaves the caller's pointer untouched.
        void* address = reinterpret_cast<void*>(1);
        EXPECT_EQ(get_image_symbol(image, c.name, c.type, &address), B_MISSING_SYMBOL) << c.name;
        EXPECT_EQ(address, reinterpret_cast<void*>(1)) << c.name;
    }
    void* address;
    EXPECT_EQ(get_image_symbol(image, nullptr, B_SYMBOL_TYPE_TEXT, &address), B_BAD_VALUE);
    // An unknown kind is an error in the arguments, not a missing symbol, even though the name
    // exists.
    EXPECT_EQ(get_image_symbol(image, "add_on_data", 3, &address), B_BAD_VALUE);
    EXPECT_EQ(get_image_symbol(image + 1000, "add_on_data", B_SYMBOL_TYPE_ANY, &address),
              B_BAD_IMAGE_ID);
    EXPECT_EQ(unload_add_on(image), B_OK);
}

TEST(Image, MissingOrUnloadableFilesFail)
{
    EXPECT_EQ(load_add_on(STIPPLE_BUILD_DIR "/no/such/add-on"), B_ENTRY_NOT_FOUND);
    // The source file and the directory both exist, so the error differs from that for a missing
    // path.
    EXPECT_EQ(load_add_on(STIPPLE_TEST_DATA "/ImageTest.cpp"), B_NOT_AN_EXECUTABLE);
    EXPECT_EQ(load_add_on(STIPPLE_TEST_DATA), B_NOT_AN_EXECUTABLE);
    EXPECT_EQ(load_add_on(""), B_BAD_VALUE);
    EXPECT_EQ(load_add_on(nullptr), B_BAD_VALUE);
    // A bare name is a file in the working directory, never a search of the library path.
    EXPECT_LT(load_add_on("libc.so.6"), 0);
}

} // namespace
