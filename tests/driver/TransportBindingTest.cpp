// Loading the transport add-on a printer names, the three failures and closing it again,
// with the recording transport.

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include <Node.h>

#include "Answering.h"
#include "DriverTestRoot.h"
#include "printer/Printer.h"

namespace
{

// Runs Printer's OpenTransport and CloseTransport against builds of the recording transport and
// checks the status, the alert text and the log the add-on leaves. A test installs an add-on under
// root, Open writes its name into printer p, and OpenNode makes the call, answers the alert and
// keeps its text in the alert member. The sequence of logged calls then shows how far loading got.
// The log outlives each unload, so tests that open in a loop clear it between rounds.
class TransportBindingTest : public testing::Test
{
protected:
    // Opens the transport of the printer "p" whose "transport" attribute is name, answering
    // the alert it may show; returns OpenTransport's status.
    status_t Open(const std::string& name)
    {
        std::string printer_dir = root.MakePrinter("p");
        // An empty name leaves the attribute unset instead of writing an empty one. The failure
        // table has that row first, before another row has given p a transport.
        if (!name.empty())
            DriverTestRoot::SetAttribute(printer_dir, "transport", name);
        BNode node(printer_dir.c_str());
        return OpenNode(&node);
    }

    status_t OpenNode(BNode* node)
    {
        // OpenTransport may wait for an alert to be answered, so it runs in the background while
        // this thread does the answering.
        BackgroundCall<status_t> call([&] { return printer.OpenTransport(node); });
        std::vector<std::string> alerts = answer_error_alerts(call);
        EXPECT_LE(alerts.size(), 1u);
        alert = alerts.empty() ? std::string() : alerts[0];
        return call.Get();
    }

    // The first word of every line the recording transport logged.
    std::vector<std::string> Calls() const
    {
        std::vector<std::string> calls;
        // A line without a space, such as "exit", makes find return npos, and substr then keeps it
        // whole.
        for (const std::string& line : root.Recorded())
            calls.push_back(line.substr(0, line.find(' ')));
        return calls;
    }

    DriverTestRoot root;
    Printer printer;
    std::string alert;
};

TEST_F(TransportBindingTest, TheUsersAddOnComesBeforeTheSystems)
{
    root.InstallTransport(recording_transport_path("Recording"), AddOnPlace::kUser, "T");
    root.InstallTransport(recording_transport_path("Recording"), AddOnPlace::kSystem, "T");
    ASSERT_EQ(Open("T"), B_OK);
    EXPECT_EQ(alert, "");
    std::vector<std::string> lines = root.Recorded();
    ASSERT_FALSE(lines.empty());
    // Both copies are called T, so only the image path that init logs tells which one was loaded.
    EXPECT_EQ(lines[0].find("init " + root.Home("add-ons/Print/transport/T")), 0u) << lines[0];
    EXPECT_NE(printer.transport_stream, nullptr);
    EXPECT_GT(printer.transport_image, 0);
    EXPECT_EQ(printer.CloseTransport(), B_OK);
}

TEST_F(TransportBindingTest, TheSystemsAddOnIsFoundWhenTheUserHasNone)
{
    root.InstallTransport(recording_transport_path("Recording"), AddOnPlace::kSystem, "T");
    ASSERT_EQ(Open("T"), B_OK);
    EXPECT_EQ(alert, "");
    EXPECT_EQ(root.Recorded()[0].find("init " + root.System("add-ons/Print/transport/T")), 0u);
    printer.CloseTransport();
}

// init_transport gets a 'TRIN' message with the one field "printer_file", the spool
// directory's path.
TEST_F(TransportBindingTest, TheInitMessageNamesTheSpoolDirectory)
{
    root.InstallTransport(recording_transport_path("Recording"), AddOnPlace::kSystem, "T");
    ASSERT_EQ(Open("T"), B_OK);
    std::vector<std::string> lines = root.Recorded();
    ASSERT_EQ(lines.size(), 2u);
    // The log holds the code in decimal: 0x5452494E appears as " what=1414678862".
    EXPECT_NE(lines[0].find(" what=" + std::to_string(0x5452494E)), std::string::npos);
    EXPECT_EQ(lines[1], "field printer_file " + std::to_string(B_STRING_TYPE) + " 1 " +
                            root.Home("settings/printers/p"));
    printer.CloseTransport();
}

TEST_F(TransportBindingTest, ClosingCallsExitBeforeUnloadingAndOnlyOnce)
{
    EXPECT_EQ(printer.CloseTransport(), B_ERROR) << "nothing loaded yet";
    root.InstallTransport(recording_transport_path("Recording"), AddOnPlace::kSystem, "T");
    ASSERT_EQ(Open("T"), B_OK);
    EXPECT_EQ(printer.CloseTransport(), B_OK);
    EXPECT_EQ(printer.transport_image, 0);
    EXPECT_EQ(printer.transport_stream, nullptr);
    EXPECT_EQ(printer.CloseTransport(), B_ERROR);
    // The add-on logs "unload" from its library destructor, so the line shows that the image
    // really left the process. A single "exit" shows that the second close did not call into it
    // again.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"init", "field", "exit", "unload"}));
}

TEST_F(TransportBindingTest, FailuresShowTheirAlertAndLeaveNothingLoaded)
{
    struct Case {
        const char* transport;
        const char* built;
        const char* alert;
        std::vector<std::string> calls;
    };
    // Without exit_transport the loading stops before init is called, so "unload" stands alone.
    // After a null stream there is nothing to end, so "exit" is absent, but the image still has to
    // go.
    const Case cases[] = {
        {"", nullptr, "Couldn't find transport add-on.", {}},
        {"Missing", nullptr, "Couldn't find transport add-on.", {}},
        {"NoExit", "RecordingNoExit", "Couldn't resolve transport symbols.", {"unload"}},
        {"Null", "RecordingNull", "Couldn't open transport.", {"init", "field", "unload"}},
    };
    for (const Case& c : cases) {
        root.ClearRecorded();
        if (c.built != nullptr)
            root.InstallTransport(recording_transport_path(c.built), AddOnPlace::kSystem,
                                  c.transport);
        EXPECT_EQ(Open(c.transport), B_ERROR) << c.transport;
        EXPECT_EQ(alert, c.alert) << c.transport;
        EXPECT_EQ(Calls(), c.calls) << c.transport;
        EXPECT_EQ(printer.transport_image, 0) << c.transport;
        EXPECT_EQ(printer.transport_stream, nullptr) << c.transport;
        EXPECT_EQ(printer.CloseTransport(), B_ERROR) << c.transport;
    }
}

// A transport name is only ever a file in a transport directory.
TEST_F(TransportBindingTest, NamesThatLeaveTheTransportDirectoryLoadNothing)
{
    root.InstallTransport(recording_transport_path("Recording"), AddOnPlace::kSystem, "T");
    // A loadable add-on one level above the transport directory: had "../Outside" been followed,
    // the log would not be empty.
    std::filesystem::copy_file(recording_transport_path("Recording"),
                               root.System("add-ons/Print/Outside"));
    for (const char* name : {"../Outside", ".", "..", "sub/T"}) {
        root.ClearRecorded();
        EXPECT_EQ(Open(name), B_ERROR) << name;
        EXPECT_EQ(alert, "Couldn't find transport add-on.") << name;
        EXPECT_TRUE(root.Recorded().empty()) << name;
    }
}

TEST_F(TransportBindingTest, ASpoolDirectoryThatIsGoneCannotBeOpened)
{
    root.InstallTransport(recording_transport_path("Recording"), AddOnPlace::kSystem, "T");
    std::string printer_dir = root.MakePrinter("p");
    DriverTestRoot::SetAttribute(printer_dir, "transport", "T");
    // The node is opened while the directory exists and passed on directly, because Open would
    // create the directory again. The name T can still be read through it, so the add-on loads,
    // but init is never reached.
    BNode node(printer_dir.c_str());
    std::filesystem::remove(printer_dir);
    EXPECT_EQ(OpenNode(&node), B_ERROR);
    EXPECT_EQ(alert, "Couldn't open transport.");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"unload"}));
    EXPECT_EQ(printer.transport_image, 0);
}

} // namespace
