/*
 * Tests how a class name is taken from a line of text and how a directory's entries are listed. An
 * empty class name stands for a line that gives none.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <Errors.h>
#include <gtest/gtest.h>

#include "catalog/ModelFiles.h"
#include "tests/storage/TemporaryDirectory.h"

TEST(ModelFilesTest, AClassLineIsTheWordClassAndAName)
{
    const struct {
        const char* line;
        const char* printerClass;
    } cases[] = {
        {"class bjc\n", "bjc"},
        {"class bj130e", "bj130e"},
        {"  class\tbjc  further words\r\n", "bjc"},
        {"\r\n\tclass \r bjc", "bjc"},
        {"class\n", ""},
        {"", ""},
        {"\n", ""},
        {"Class bjc", ""},
        {"classbjc", ""},
        {"mdl BJC-600", ""},
        // Only the four separators part words: a vertical tab or form feed is part of one.
        {"class\vbjc", ""},
        {"\fclass bjc", ""},
        {"class bjc\f", "bjc\f"},
    };
    for (const auto& each : cases)
        EXPECT_EQ(printer_class_of_line(each.line), each.printerClass) << each.line;
}

TEST(ModelFilesTest, TheListingHoldsEveryEntryButTheDirectoryItself)
{
    TemporaryDirectory directory;
    for (const char* name : {"BJC-600", ".hidden"})
        std::ofstream(directory / name) << "class bjc\n";
    // A folder and a symbolic link are listed like plain files: the listing gives names, whatever
    // they lead to.
    std::filesystem::create_directory(directory / "Folder");
    std::filesystem::create_symlink("BJC-600", directory / "Link");

    std::vector<std::string> names;
    ASSERT_EQ(list_model_directory(directory.Path().c_str(), &names), B_OK);
    // The order in which a directory gives its entries is not fixed, so the names are sorted
    // before they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".hidden", "BJC-600", "Folder", "Link"}));

    // Emptied first, so that the last check shows the failed listing added no name.
    names.clear();
    EXPECT_EQ(list_model_directory((directory / "none").c_str(), &names), B_ENTRY_NOT_FOUND);
    EXPECT_TRUE(names.empty());
}
