// The hooks of the driver add-on, loaded as the print server loads it, with its windows and
// alerts answered through the automation interface.

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <File.h>
#include <InterfaceDefs.h>
#include <Message.h>
#include <Node.h>
#include <PrintAddOnDefs.h>
#include <Rect.h>

#include "Answering.h"
#include "DriverHooks.h"
#include "DriverTestRoot.h"

namespace
{

// Gives the message as bytes, so that two messages can be compared whole, including their field
// order and types.
std::string flattened(const BMessage& message)
{
    std::string bytes(size_t(message.FlattenedSize()), '\0');
    message.Flatten(bytes.data(), ssize_t(bytes.size()));
    return bytes;
}

class HooksTest : public testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so the tests can call take_job
    // without checking it. It also covers an add-on that did not load, since its hooks stay null.
    void SetUp() override { ASSERT_NE(hooks.take_job, nullptr); }

    // take_job on printer_dir with a spool file of page_count empty pages.
    std::unique_ptr<BMessage> TakeJob(const std::string& printer_dir, int32 page_count,
                                      int32 copies = 1)
    {
        BMessage settings;
        settings.AddInt32("copies", copies);
        std::string records;
        // Each page adds four zero bytes, so the records agree with the page count in the header:
        // 3 pages give 12 bytes.
        for (int32 page = 0; page < page_count; page++)
            records += std::string(4, '\0');
        write_file(root.Home("job.spool"), spool_bytes(page_count, settings, records));
        BFile spool_file(root.Home("job.spool").c_str(), B_READ_ONLY);
        BNode node(printer_dir.c_str());
        // The hook hands over the reply, and the unique_ptr deletes it. The spool file and node
        // live on this stack, which is enough because the hook is done with the job when it
        // returns.
        return std::unique_ptr<BMessage>(hooks.take_job(&spool_file, &node, nullptr));
    }

    std::vector<std::string> TransportCalls() const
    {
        std::vector<std::string> calls;
        // Keeps the first word of each log line, so "write 1b5b" becomes "write". A line without a
        // space is kept whole, because find then returns npos.
        for (const std::string& line : root.Recorded())
            calls.push_back(line.substr(0, line.find(' ')));
        return calls;
    }

    // The order of these two members matters. The root sets the environment before the add-on is
    // loaded, and since members are destroyed in reverse, the add-on is unloaded before its
    // directories are removed.
    DriverTestRoot root;
    DriverHooks hooks;
};

TEST_F(HooksTest, TheAddOnExportsOnlyItsHooksAndClassTable)
{
    FILE* nm = popen(("nm -D --defined-only '" + built_driver_path() + "'").c_str(), "r");
    ASSERT_NE(nm, nullptr);
    std::set<std::string> names;
    char line[512];
    while (std::fgets(line, sizeof(line), nm) != nullptr) {
        char name[256];
        // A line of nm output is an address, a type letter and a name; the first two fields are
        // skipped. The width of 255 leaves room for the NUL in name.
        if (std::sscanf(line, "%*s %*s %255s", name) == 1)
            names.insert(name);
    }
    pclose(nm);
    EXPECT_EQ(names, (std::set<std::string>{"add_printer", "config_job", "config_page",
                                            "g_supported_printer_classes", "take_job"}));

    // The table is read as raw memory through this struct, so its fields must match the add-on's
    // own row layout in order and type. A null class_name marks the end.
    struct Row {
        int32 class_id;
        const char* class_name;
    };
    void* address = nullptr;
    ASSERT_EQ(
        get_image_symbol(hooks.image, "g_supported_printer_classes", B_SYMBOL_TYPE_DATA, &address),
        B_OK);
    const Row* rows = static_cast<const Row*>(address);
    EXPECT_EQ(rows[0].class_id, 1);
    EXPECT_STREQ(rows[0].class_name, "bj130e");
    EXPECT_EQ(rows[1].class_id, 2);
    EXPECT_STREQ(rows[1].class_name, "bjc");
    EXPECT_EQ(rows[2].class_name, nullptr);
}

// No model is stored for this printer, so the job falls to the generic class, which shows an alert
// for each page instead of printing it.
TEST_F(HooksTest, TheGenericPrinterFakesEveryPageOfEveryCopy)
{
    std::string printer_dir = root.MakeRecordingPrinter("p");
    // TakeJob runs on the test's own thread here, so nobody could press a button while it blocks.
    // Alerts are answered automatically instead, and their texts are picked up from stderr.
    Automation::SetAnswerAlerts(true);
    testing::internal::CaptureStderr();
    std::unique_ptr<BMessage> reply = TakeJob(printer_dir, 3, 2);
    std::string alerts = testing::internal::GetCapturedStderr();
    Automation::SetAnswerAlerts(false);

    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->what, uint32(B_PRINT_REPLY_OK));
    EXPECT_TRUE(reply->IsEmpty());
    std::string pass = "Printer::PrintPage(): Faking print of page 1/3...\n"
                       "Printer::PrintPage(): Faking print of page 2/3...\n"
                       "Printer::PrintPage(): Faking print of page 3/3...\n";
    // The copies are collated: pages 1, 2, 3 and then 1, 2, 3 again. The numbering restarts with
    // each copy, and the total stays 3 rather than 6.
    EXPECT_EQ(alerts, pass + pass);
    // Both copies go through one opening of the transport, and faked pages write nothing to it.
    EXPECT_EQ(TransportCalls(), (std::vector<std::string>{"init", "field", "exit", "unload"}));
}

TEST_F(HooksTest, TheFakedPageAlertWaitsForItsButton)
{
    std::string printer_dir = root.MakeRecordingPrinter("p", "Unlisted");
    // The class named here is not in the add-on's class table, so the model is found but the job
    // is still faked. The file has to be in place before the job starts.
    root.WriteModel("Unlisted", "class bjc3000\n");
    // The alert blocks take_job until its button is pressed, so the job runs on another thread.
    // The reply crosses as a raw pointer and is owned again once Get returns it.
    BackgroundCall<BMessage*> call([&] { return TakeJob(printer_dir, 1).release(); });
    EXPECT_EQ(answer_window("Printer::PrintPage()", "Hmm?"), "Faking print of page 1/1...");
    std::unique_ptr<BMessage> reply(call.Get());
    EXPECT_EQ(reply->what, uint32(B_PRINT_REPLY_OK));
}

TEST_F(HooksTest, TheBJ130eFailsEveryJobWithoutWriting)
{
    root.WriteModel("BJ-130e", "class bj130e\n");
    std::string printer_dir = root.MakeRecordingPrinter("p", "BJ-130e");
    std::unique_ptr<BMessage> reply = TakeJob(printer_dir, 2);
    EXPECT_EQ(reply->what, uint32(B_PRINT_REPLY_FAILED));
    // There is no "write" between opening and closing: the job fails on its page, yet the
    // transport is still shut down in order.
    EXPECT_EQ(TransportCalls(), (std::vector<std::string>{"init", "field", "exit", "unload"}));

    root.ClearRecorded();
    // With no pages the class is not asked to print anything, so even this printer reports
    // success.
    EXPECT_EQ(TakeJob(printer_dir, 0)->what, uint32(B_PRINT_REPLY_OK)) << "nothing to print";
}

TEST_F(HooksTest, ABJCPrinterSendsItsPagesToTheTransport)
{
    root.WriteModel("BJC-4000", "class bjc\n");
    std::string printer_dir = root.MakeRecordingPrinter("p", "BJC-4000");
    std::unique_ptr<BMessage> reply = TakeJob(printer_dir, 1);
    EXPECT_EQ(reply->what, uint32(B_PRINT_REPLY_OK));
    std::vector<std::string> calls = TransportCalls();
    // Guards the indexing below. A job without output logs four calls, so five means at least one
    // write, and index 2 is the first call after "init" and "field".
    ASSERT_GE(calls.size(), 5u);
    EXPECT_EQ(calls[2], "write");
    EXPECT_EQ(root.Recorded()[2], "write 1b5b4b0200000f") << "the printer initialisation";
    EXPECT_EQ(calls[calls.size() - 2], "exit");
}

TEST_F(HooksTest, AJobWhoseTransportFailsIsAFailedJob)
{
    // MakePrinter sets no transport attribute, so the job has no transport to load and shows an
    // error alert, which has to be answered from this thread.
    std::string printer_dir = root.MakePrinter("p");
    BackgroundCall<BMessage*> call([&] { return TakeJob(printer_dir, 1).release(); });
    EXPECT_EQ(answer_error_alerts(call),
              std::vector<std::string>{"Couldn't find transport add-on."});
    std::unique_ptr<BMessage> reply(call.Get());
    EXPECT_EQ(reply->what, uint32(B_PRINT_REPLY_FAILED));
}

class SetupHooksTest : public HooksTest
{
protected:
    enum class Hook { kPage, kJob };

    // Runs the hook on settings and answers its window with answer.
    std::unique_ptr<BMessage> Run(Hook hook, const BMessage& settings,
                                  const std::function<void(const char* title)>& answer)
    {
        const char* title = hook == Hook::kPage ? "Page Setup" : "Job Setup";
        // The hook takes a message it could modify, so it gets a copy. Comparing the flattened
        // bytes afterwards shows that its answer comes back in a new message and the caller's is
        // left as it was.
        BMessage caller_copy(settings);
        std::string before = flattened(settings);
        BackgroundCall<BMessage*> call([&] {
            // Creating the printer directory again does no harm, so one test can call Run several
            // times. The node lives inside the lambda and so lasts as long as the hook call.
            BNode node(root.MakePrinter("p").c_str());
            return hook == Hook::kPage ? hooks.config_page(&node, &caller_copy)
                                       : hooks.config_job(&node, &caller_copy);
        });
        // The hook opens its window on another thread at its own pace, so answering before the
        // window is up would find nothing to press.
        EXPECT_EQ(Automation::WaitForWindow(title), B_OK);
        // The answer has to close the window. If it does not, the hook stays blocked and Get ends
        // the whole test program after 20 seconds.
        answer(title);
        std::unique_ptr<BMessage> result(call.Get());
        EXPECT_FALSE(Automation::IsWindowShown(title));
        EXPECT_EQ(flattened(caller_copy), before) << "the caller's message changed";
        return result;
    }

    static void PressOk(const char* title) { Automation::PressButton(title, "OK"); }
};

TEST_F(SetupHooksTest, PageSetupWritesItsDefaultsAndKeepsTheRest)
{
    BMessage settings;
    settings.AddInt32("copies", 3);
    settings.AddFloat("scaling", 100.0f);
    settings.AddString("document", "report.pdf");
    std::unique_ptr<BMessage> result = Run(Hook::kPage, settings, PressOk);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->what, uint32(B_PRINT_REPLY_OK));
    EXPECT_EQ(result->FindInt64("xres"), 360);
    EXPECT_EQ(result->FindInt64("yres"), 360);
    EXPECT_EQ(result->FindInt32("orientation"), 1);
    EXPECT_EQ(result->FindRect("paper_rect"), BRect(0, 0, 612, 792));
    EXPECT_EQ(result->FindRect("printable_rect"), BRect(0, 0, 612, 792));
    // The caller's scaling of 100 is replaced by 72, while "copies" and "document", which are not
    // page settings, come through unchanged.
    EXPECT_EQ(result->FindFloat("scaling"), 72.0f);
    EXPECT_EQ(result->FindInt32("copies"), 3);
    EXPECT_STREQ(result->FindString("document"), "report.pdf");
    // Page setup does not add the job's keys; a page range appears only after job setup.
    EXPECT_FALSE(result->HasInt32("first_page"));
}

TEST_F(SetupHooksTest, JobSetupResetsTheJobKeysAndEnterMeansOk)
{
    BMessage settings;
    settings.AddInt32("copies", 5);
    settings.AddInt32("last_page", 10);
    std::unique_ptr<BMessage> result =
        Run(Hook::kJob, settings, [](const char* title) { Automation::SendKey(title, B_ENTER); });
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->what, uint32(B_PRINT_REPLY_OK));
    // The incoming values are not carried over: 5 copies become 1, and a last page of 10 becomes
    // 65535, so the range again runs from page 1 to the upper limit.
    EXPECT_EQ(result->FindInt32("copies"), 1);
    EXPECT_EQ(result->FindInt32("first_page"), 1);
    EXPECT_EQ(result->FindInt32("last_page"), 65535);
    // The counterpart of the page setup test: job setup does not fill in missing page settings.
    EXPECT_FALSE(result->HasInt64("xres"));
}

TEST_F(SetupHooksTest, CancelAndTheCloseBoxGiveNothing)
{
    BMessage settings;
    settings.AddInt32("copies", 5);
    settings.AddInt32("last_page", 10);
    // Both ways out are tried on both windows. Each must give a null reply, not a copy of the
    // settings, which is how a caller tells cancelling from accepting unchanged values.
    for (Hook hook : {Hook::kPage, Hook::kJob}) {
        EXPECT_EQ(Run(hook, settings,
                      [](const char* title) { Automation::PressButton(title, "Cancel"); }),
                  nullptr);
        EXPECT_EQ(Run(hook, settings, [](const char* title) { Automation::ClickCloseBox(title); }),
                  nullptr);
    }
}

TEST_F(SetupHooksTest, OnlyTheJobSetupWindowCanBeResized)
{
    Run(Hook::kPage, BMessage(), [](const char* title) {
        // A refused resize leaves the window open, so OK still has to be pressed for the hook to
        // return.
        EXPECT_EQ(Automation::ResizeWindow(title, 300, 300), B_NOT_ALLOWED);
        PressOk(title);
    });
    Run(Hook::kJob, BMessage(), [](const char* title) {
        EXPECT_EQ(Automation::ResizeWindow(title, 500, 300), B_OK);
        PressOk(title);
    });
}

class AddPrinterTest : public HooksTest
{
protected:
    void SetUp() override
    {
        // This override hides the base version, so the check that the add-on loaded has to be
        // called by name.
        HooksTest::SetUp();
        root.WriteModel("BJC-4000", "class bjc\n");
        root.WriteModel("BJC-210", "class bjc\n");
        root.WriteModel("BJ-130e", "class bj130e\n");
    }

    // add_printer for name, its window answered by answer; checks that the very pointer
    // comes back on success.
    bool AddPrinter(std::string name, const std::function<void(const char* title)>& answer)
    {
        // The name is taken by value so that name.data() is a writable buffer that outlives the
        // call. The hook returns this same pointer on success and null otherwise, so comparing
        // addresses is enough and nothing is freed.
        BackgroundCall<char*> call([&] { return hooks.add_printer(name.data()); });
        // The window's title is the printer's name, which is why the name also serves to find it.
        EXPECT_EQ(Automation::WaitForWindow(name.c_str()), B_OK);
        answer(name.c_str());
        char* result = call.Get();
        EXPECT_TRUE(result == nullptr || result == name.data());
        EXPECT_FALSE(Automation::IsWindowShown(name.c_str()));
        return result != nullptr;
    }

    std::string StoredModel(const std::string& name) const
    {
        return DriverTestRoot::Attribute(root.Home("settings/printers/") + name, "printer_model");
    }
};

TEST_F(AddPrinterTest, TheChosenModelIsStoredWithoutANul)
{
    root.MakePrinter("office");
    EXPECT_TRUE(AddPrinter("office", [](const char* title) {
        EXPECT_EQ(Automation::SelectRow(title, "BJC-210"), B_OK);
        EXPECT_EQ(Automation::PressButton(title, "OK"), B_OK);
    }));
    // Attribute returns the bytes as stored. A trailing NUL would make this an 8-byte string,
    // which does not equal the 7 characters of "BJC-210".
    EXPECT_EQ(StoredModel("office"), "BJC-210");

    // The next job finds the model's class: a BJC printer writes to its transport.
    std::string printer_dir = root.MakeRecordingPrinter("office");
    EXPECT_EQ(TakeJob(printer_dir, 1)->what, uint32(B_PRINT_REPLY_OK));
    // Opening and closing account for four calls, so a fifth shows that the job wrote something.
    EXPECT_GT(TransportCalls().size(), 4u);
}

TEST_F(AddPrinterTest, ADoubleClickOrEnterChoosesTheRow)
{
    root.MakePrinter("office");
    EXPECT_TRUE(AddPrinter("office", [](const char* title) {
        std::vector<std::string> rows;
        Automation::ListRows(title, &rows);
        // Rows come in directory order, which differs between file systems, so the index is looked
        // up by name.
        auto row = std::find(rows.begin(), rows.end(), "BJ-130e");
        // A failed assertion returns from this lambda only. The window would then stay open, and
        // AddPrinter would end the program when its wait runs out.
        ASSERT_NE(row, rows.end());
        EXPECT_EQ(Automation::InvokeRow(title, int32(row - rows.begin())), B_OK);
    }));
    EXPECT_EQ(StoredModel("office"), "BJ-130e");

    // The second run is on the same printer, so it also shows that a new choice replaces the
    // stored "BJ-130e".
    EXPECT_TRUE(AddPrinter("office", [](const char* title) {
        Automation::SelectRow(title, "BJC-4000");
        Automation::SendKey(title, B_ENTER);
    }));
    EXPECT_EQ(StoredModel("office"), "BJC-4000");
}

TEST_F(AddPrinterTest, OkWaitsForARow)
{
    root.MakePrinter("office");
    EXPECT_FALSE(AddPrinter("office", [](const char* title) {
        // No row is selected yet, so the button refuses the press. Enter must be refused too,
        // which shows in the window still being there before Cancel closes it.
        EXPECT_EQ(Automation::PressButton(title, "OK"), B_NOT_ALLOWED);
        Automation::SendKey(title, B_ENTER);
        EXPECT_TRUE(Automation::IsWindowShown(title));
        Automation::PressButton(title, "Cancel");
    }));
    EXPECT_EQ(StoredModel("office"), "<none>");
}

TEST_F(AddPrinterTest, CancelAndTheCloseBoxStoreNothing)
{
    root.MakePrinter("office");
    EXPECT_FALSE(AddPrinter("office", [](const char* title) {
        // A row is selected first, so the test shows that selecting alone does not store the
        // model.
        Automation::SelectRow(title, "BJC-210");
        Automation::PressButton(title, "Cancel");
    }));
    EXPECT_FALSE(AddPrinter("office", [](const char* title) {
        Automation::SelectRow(title, "BJC-210");
        Automation::ClickCloseBox(title);
    }));
    EXPECT_EQ(StoredModel("office"), "<none>");
}

// Every entry of the model directory is a row, in the directory's own order.
TEST_F(AddPrinterTest, TheRowsAreTheModelDirectoryInItsOrder)
{
    // A folder and a symbolic link are added to the three model files, because the list is
    // expected to show entries of any kind, not just regular files.
    std::filesystem::create_directory(root.System("etc/bubblejet/Folder"));
    std::filesystem::create_symlink("BJC-210", root.System("etc/bubblejet/Link"));
    // The expected rows are collected after the last entry is created and are not sorted. Sorting
    // either side would hide a difference in order.
    std::vector<std::string> expected;
    for (const auto& entry : std::filesystem::directory_iterator(root.System("etc/bubblejet")))
        expected.push_back(entry.path().filename().string());
    root.MakePrinter("office");
    AddPrinter("office", [&](const char* title) {
        std::vector<std::string> rows;
        EXPECT_EQ(Automation::ListRows(title, &rows), B_OK);
        EXPECT_EQ(rows, expected);
        Automation::PressButton(title, "Cancel");
    });
}

// A model directory that is missing or holds nothing gives an empty list.
TEST_F(AddPrinterTest, WithoutModelsOnlyCancelIsLeft)
{
    root.MakePrinter("office");
    // The directory is removed in both rounds, and the second puts it back empty. Both must give a
    // successful listing with no rows, an OK button that refuses, and nothing stored.
    for (bool keep_the_directory : {false, true}) {
        SCOPED_TRACE(keep_the_directory ? "an empty model directory" : "no model directory");
        std::filesystem::remove_all(root.System("etc/bubblejet"));
        if (keep_the_directory)
            std::filesystem::create_directory(root.System("etc/bubblejet"));
        EXPECT_FALSE(AddPrinter("office", [](const char* title) {
            std::vector<std::string> rows;
            EXPECT_EQ(Automation::ListRows(title, &rows), B_OK);
            EXPECT_TRUE(rows.empty());
            EXPECT_EQ(Automation::PressButton(title, "OK"), B_NOT_ALLOWED);
            Automation::ClickCloseBox(title);
        }));
        EXPECT_EQ(StoredModel("office"), "<none>");
    }
}

// The spool directory must exist, and the name may only be one path component.
TEST_F(AddPrinterTest, NoSpoolDirectoryShowsAnAlertAndFails)
{
    // This directory exists, so "../printers/x" leads to a real place, as ".." does. These names
    // must therefore be refused for their form, while "missing" fails because nothing is there.
    root.MakePrinter("x");
    for (const char* name : {"missing", "../printers/x", ".."}) {
        EXPECT_FALSE(AddPrinter(name, [](const char* title) {
            Automation::SelectRow(title, "BJC-210");
            Automation::PressButton(title, "OK");
            // The alert appears while the hook is still running, so it is answered here, before
            // AddPrinter waits for the result.
            EXPECT_EQ(answer_error_alert(), "Couldn't find printer spool directory.");
        })) << name;
    }
    // Shows that the path through ".." did not reach the real printer and store a model on it.
    EXPECT_EQ(StoredModel("x"), "<none>");
}

// /proc keeps no extended attributes: the model cannot be saved there.
TEST_F(AddPrinterTest, AModelThatCannotBeSavedFails)
{
    // The link makes the spool directory appear to exist, so the hook gets past that check and
    // fails at writing the attribute, which has an alert of its own.
    std::filesystem::create_symlink("/proc", root.Home("settings/printers/proc"));
    EXPECT_FALSE(AddPrinter("proc", [](const char* title) {
        Automation::SelectRow(title, "BJC-210");
        Automation::PressButton(title, "OK");
        EXPECT_EQ(answer_error_alert(), "Couldn't save printer model.");
    }));
}

} // namespace
