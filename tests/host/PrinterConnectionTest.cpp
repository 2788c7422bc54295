/*
 * Runs transports and addresses through PrinterConnection::Make, which either fills in a
 * connection or returns false with a reason. One table covers accepted, defaulted and refused
 * addresses; a separate test covers a relative file name, whose stored form depends on the working
 * directory.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "host/printers/PrinterConnection.h"

namespace
{

TEST(PrinterConnection, ChecksAddressesAndFillsInDefaults)
{
    struct Case {
        const char* transport;
        const char* address;
        const char* stored; // null: refused
    };
    // An empty address gets a default for Device and File but is refused for Network. Ports 0 and
    // 65536 lie just outside the valid range of 1 to 65535, and brackets are accepted around an
    // IPv6 address but not around a host name.
    const Case cases[] = {
        {"Network", "printer.local", "printer.local"},
        {"Network", "10.0.0.5:9100", "10.0.0.5:9100"},
        {"Network", "[::1]:9100", "[::1]:9100"},
        {"Network", "[fe80::1]", "[fe80::1]"},
        {"Network", "fe80::1", "fe80::1"}, // bare, as the transport takes it
        {"Network", "[printer.local]:9100", nullptr},
        {"Network", "", nullptr},
        {"Network", "host:", nullptr},
        {"Network", ":9100", nullptr},
        {"Network", "host:0", nullptr},
        {"Network", "host:65536", nullptr},
        {"Network", "host:91x", nullptr},
        {"Network", "[::1", nullptr},
        {"Network", "[::1]x", nullptr},
        {"Network", "a b", nullptr},
        {"Network", "host;rm -rf /", nullptr},
        {"Device", "", "/dev/usb/lp0"},
        {"Device", "/dev/lp0", "/dev/lp0"},
        {"Device", "/dev/../etc/passwd", nullptr},
        {"Device", "lp0", nullptr},
        {"File", "", "/tmp/output.bj"},
        {"File", "/tmp/out.bj", "/tmp/out.bj"},
        {"File", "/tmp", nullptr},
        {"File", "/no/such/directory/out.bj", nullptr},
        {"File", "out\n.bj", nullptr},
        {"Serial", "/dev/ttyS0", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.transport) + " " + c.address);
        PrinterConnection connection;
        std::string reason;
        bool made = PrinterConnection::Make(c.transport, c.address, "/tmp", &connection, &reason);
        // A refusal has to come with a reason; its wording is left open here.
        if (c.stored == nullptr) {
            EXPECT_FALSE(made);
            EXPECT_FALSE(reason.empty());
        } else {
            // The connection is read only after Make has succeeded.
            ASSERT_TRUE(made) << reason;
            EXPECT_EQ(connection.Transport(), c.transport);
            EXPECT_EQ(connection.Address(), c.stored);
        }
    }
}

TEST(PrinterConnection, MakesARelativeFileAbsolute)
{
    char directory[4096];
    ASSERT_NE(getcwd(directory, sizeof(directory)), nullptr);
    PrinterConnection connection;
    std::string reason;
    // The name is resolved against the working directory, not against the "/tmp" that is passed
    // along.
    ASSERT_TRUE(PrinterConnection::Make("File", "out.bj", "/tmp", &connection, &reason)) << reason;
    EXPECT_EQ(connection.Address(), std::string(directory) + "/out.bj");
}

} // namespace
