// The choice of printer class from the "printer_model" attribute and the model files.

#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

#include <Node.h>

#include "DriverTestRoot.h"
#include "driver/PrinterClass.h"

namespace
{

// Checks which class get_printer_class picks by laying out a model file and a printer directory
// under a DriverTestRoot and asking through a BNode on that directory. ClassForModelFile writes
// the model, points the "printer_model" attribute at it and hands over to ClassOf; tests that need
// an odd name, no model or a special file set that up themselves and call ClassOf directly. Input
// that names no class has to give kNoPrinterClass. The last test leaves the fixture aside and
// looks up the built model files.
class ModelLookupTest : public testing::Test
{
protected:
    int32 ClassOf(const std::string& printer)
    {
        BNode node(printer.c_str());
        return get_printer_class(&node);
    }

    // A printer whose model "M" has a model file holding contents.
    int32 ClassForModelFile(const std::string& contents)
    {
        // The table test calls this once per row on the same root, so M has to hold just this
        // row's contents and nothing of earlier rows.
        root.WriteModel("M", contents);
        std::string printer = root.MakePrinter("p");
        DriverTestRoot::SetAttribute(printer, "printer_model", "M");
        return ClassOf(printer);
    }

    DriverTestRoot root;
};

TEST_F(ModelLookupTest, FirstLineOfTheModelFile)
{
    struct Case {
        std::string contents;
        int32 class_id;
    };
    // Case matters, blanks may lead or separate, and words after the name are ignored. The length
    // 10 keeps the NUL and the bytes behind it in the string. In the long rows, 5 + 506 = 511
    // characters leave none of bjc to read, while with 500 blanks the name ends at character 508.
    const Case cases[] = {
        {"class bjc\n", kBJCClass},
        {"class bj130e\n", kBJ130eClass},
        {"class bjc", kBJCClass},
        {"  class\tbjc  further words\r\n", kBJCClass},
        {"class bjc\nclass bj130e\n", kBJCClass},
        {"Class bjc\n", kNoPrinterClass},
        {"class BJC\n", kNoPrinterClass},
        {"class bjc2\n", kNoPrinterClass},
        {"class -1\n", kNoPrinterClass},
        {"classbjc\n", kNoPrinterClass},
        {"class\n", kNoPrinterClass},
        {"class", kNoPrinterClass},
        {"bjc class\n", kNoPrinterClass},
        {"\nclass bjc\n", kNoPrinterClass},
        {" \t\r\n", kNoPrinterClass},
        {"", kNoPrinterClass},
        {std::string("class\0bjc\n", 10), kNoPrinterClass},
        // Only 511 characters of the line are read: the class name lies beyond them.
        {"class" + std::string(506, ' ') + "bjc\n", kNoPrinterClass},
        {"class" + std::string(500, ' ') + "bjc\n", kBJCClass},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassForModelFile(c.contents), c.class_id) << '"' << c.contents << '"';
}

TEST_F(ModelLookupTest, ModelNameWithOrWithoutNul)
{
    root.WriteModel("BJC-4000", "class bjc\n");
    std::string printer = root.MakePrinter("p");
    DriverTestRoot::SetAttribute(printer, "printer_model", "BJC-4000", Terminator::kNone);
    EXPECT_EQ(ClassOf(printer), kBJCClass);
    DriverTestRoot::SetAttribute(printer, "printer_model", "BJC-4000", Terminator::kNul);
    EXPECT_EQ(ClassOf(printer), kBJCClass);
}

TEST_F(ModelLookupTest, NoModelGivesTheGenericClass)
{
    std::string printer = root.MakePrinter("p");
    EXPECT_EQ(ClassOf(printer), kNoPrinterClass) << "no attribute";
    DriverTestRoot::SetAttribute(printer, "printer_model", "");
    EXPECT_EQ(ClassOf(printer), kNoPrinterClass) << "empty attribute";
    DriverTestRoot::SetAttribute(printer, "printer_model", "BJC-9999");
    EXPECT_EQ(ClassOf(printer), kNoPrinterClass) << "no model file";
    EXPECT_EQ(get_printer_class(nullptr), kNoPrinterClass);
}

// The model name is only ever a file in the model directory.
TEST_F(ModelLookupTest, ModelNamesThatLeaveTheModelDirectory)
{
    // This file and sub/x hold a valid class line, so following either name would give kBJCClass;
    // kNoPrinterClass therefore shows a refused name and not a missing file.
    write_file(root.System("etc/elsewhere"), "class bjc\n");
    mkdir(root.System("etc/bubblejet/sub").c_str(), 0755);
    root.WriteModel("sub/x", "class bjc\n");
    root.WriteModel("..x", "class bjc\n");
    std::string printer = root.MakePrinter("p");
    for (const char* name : {"../elsewhere", "sub/x", ".", "..", "/etc/passwd", "sub"}) {
        DriverTestRoot::SetAttribute(printer, "printer_model", name);
        EXPECT_EQ(ClassOf(printer), kNoPrinterClass) << name;
    }
    DriverTestRoot::SetAttribute(printer, "printer_model", "..x");
    EXPECT_EQ(ClassOf(printer), kBJCClass) << "a name that merely starts with dots";
}

TEST_F(ModelLookupTest, AModelFileThatIsAPipeIsNotWaitedFor)
{
    // Opening a pipe for reading normally blocks until a writer comes, and none does here, so a
    // lookup that waited would hang.
    ASSERT_EQ(mkfifo(root.System("etc/bubblejet/Pipe").c_str(), 0644), 0);
    std::string printer = root.MakePrinter("p");
    DriverTestRoot::SetAttribute(printer, "printer_model", "Pipe");
    EXPECT_EQ(ClassOf(printer), kNoPrinterClass);
}

// Every model file the build installs names a class that prints (or, for the BJ-130e,
// the class that refuses to).
TEST(InstalledModels, NameTheirClass)
{
    DriverTestRoot root;
    // Set after root exists, so this value is the one in force during the lookups: models come
    // from the build tree, the printer still from root.
    setenv("STIPPLE_SYSTEM_ROOT", STIPPLE_BUILD_DIR "/lib/stipple", 1);
    std::string printer = root.MakePrinter("p");
    auto class_of = [&](const char* model) {
        DriverTestRoot::SetAttribute(printer, "printer_model", model);
        BNode node(printer.c_str());
        return get_printer_class(&node);
    };
    EXPECT_EQ(class_of("BJC-4000"), kBJCClass);
    EXPECT_EQ(class_of("BJC-1000"), kBJCClass);
    EXPECT_EQ(class_of("BJ-130e"), kBJ130eClass);
}

} // namespace
