// The File, Device and Network transports, loaded as the driver loads them.

#include <arpa/inet.h>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include <DataIO.h>
#include <Message.h>
#include <OS.h>

#include "DriverTestRoot.h"
#include <PrintAddOnDefs.h>

namespace
{

class TransportAddOn
{
public:
    explicit TransportAddOn(const std::string& name)
        : image(load_add_on(built_transport_path(name).c_str()))
    {
        void* init_address = nullptr;
        void* exit_address = nullptr;
        if (image >= 0 &&
            get_image_symbol(image, "init_transport", B_SYMBOL_TYPE_TEXT, &init_address) == B_OK &&
            get_image_symbol(image, "exit_transport", B_SYMBOL_TYPE_TEXT, &exit_address) == B_OK) {
            init = reinterpret_cast<BDataIO* (*)(BMessage*)>(init_address);
            exit = reinterpret_cast<void (*)()>(exit_address);
        }
    }
    ~TransportAddOn()
    {
        if (image >= 0)
            unload_add_on(image);
    }

    // init_transport for a spool directory, as the driver calls it.
    BDataIO* Open(const std::string& printer_file) const
    {
        BMessage message(B_TRANSPORT_INIT);
        message.AddString("printer_file", printer_file.c_str());
        return init(&message);
    }

    image_id image;
    BDataIO* (*init)(BMessage*) = nullptr;
    void (*exit)() = nullptr;
};

class TransportsTest : public testing::Test
{
protected:
    // A spool directory whose "transport_address" is address.
    std::string PrinterAt(const std::string& address, Terminator terminator = Terminator::kNone)
    {
        std::string printer = root.MakePrinter("p");
        DriverTestRoot::SetAttribute(printer, "transport_address", address, terminator);
        return printer;
    }

    // Sends bytes through a stream of the transport and closes it; false if it did not open.
    static bool Send(const TransportAddOn& transport, const std::string& printer,
                     const std::string& bytes)
    {
        BDataIO* stream = transport.Open(printer);
        if (stream == nullptr)
            return false;
        EXPECT_EQ(stream->Write(bytes.data(), 3), 3);
        EXPECT_EQ(stream->Write(bytes.data() + 3, bytes.size() - 3), ssize_t(bytes.size() - 3));
        transport.exit();
        return true;
    }

    // More than the streams gather before they write, and not a multiple of it.
    static std::string Payload()
    {
        std::string bytes;
        for (int i = 0; i < 200000; i++)
            bytes += char(i * 7 + i / 256);
        return bytes;
    }

    DriverTestRoot root;
};

TEST_F(TransportsTest, ExportOnlyTheirTwoEntries)
{
    for (const char* name : {"File", "Device", "Network"}) {
        TransportAddOn transport(name);
        ASSERT_GE(transport.image, 0) << name;
        EXPECT_NE(transport.init, nullptr) << name;
        EXPECT_NE(transport.exit, nullptr) << name;
        void* address = nullptr;
        EXPECT_NE(
            get_image_symbol(transport.image, "open_transport_stream", B_SYMBOL_TYPE_ANY, &address),
            B_OK);
    }
}

TEST_F(TransportsTest, FileWritesEveryByteIntoANewFile)
{
    TransportAddOn transport("File");
    umask(022);
    std::string output = root.Home("out.bj");
    std::string bytes = Payload();
    ASSERT_TRUE(Send(transport, PrinterAt(output), bytes));
    EXPECT_EQ(read_file(output), bytes);
    struct stat st;
    ASSERT_EQ(stat(output.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST_F(TransportsTest, FileTruncatesAnExistingFileAndTakesAnAddressWithItsNul)
{
    TransportAddOn transport("File");
    std::string output = root.Home("out.bj");
    write_file(output, std::string(1000, 'x'));
    ASSERT_TRUE(Send(transport, PrinterAt(output, Terminator::kNul), "short"));
    EXPECT_EQ(read_file(output), "short");
}

TEST_F(TransportsTest, MissingOrUnusableAddressesGiveNoStream)
{
    TransportAddOn file("File");
    std::string printer = root.MakePrinter("p");
    EXPECT_EQ(file.Open(printer), nullptr) << "no transport_address";
    EXPECT_EQ(file.Open(root.Home("missing")), nullptr) << "no spool directory";
    BMessage empty(B_TRANSPORT_INIT);
    EXPECT_EQ(file.init(&empty), nullptr) << "no printer_file";

    DriverTestRoot::SetAttribute(printer, "transport_address", root.Home("no/such/dir/out"));
    EXPECT_EQ(file.Open(printer), nullptr);
    DriverTestRoot::SetAttribute(printer, "transport_address", std::string(2000, 'a'));
    EXPECT_EQ(file.Open(printer), nullptr) << "longer than a path";

    TransportAddOn device("Device");
    std::string regular = root.Home("regular");
    write_file(regular, "keep");
    DriverTestRoot::SetAttribute(printer, "transport_address", regular);
    EXPECT_EQ(device.Open(printer), nullptr) << "a regular file is no device";
    EXPECT_EQ(read_file(regular), "keep");
}

TEST_F(TransportsTest, OneStreamAtATime)
{
    TransportAddOn transport("File");
    std::string printer = PrinterAt(root.Home("out.bj"));
    BDataIO* stream = transport.Open(printer);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(transport.Open(printer), nullptr);
    transport.exit();
    EXPECT_NE(transport.Open(printer), nullptr);
    transport.exit();
}

TEST_F(TransportsTest, DeviceWritesToATerminal)
{
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0)
        GTEST_SKIP() << "no pseudo-terminals here";
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    std::string slave_path = ptsname(master);
    // Raw, so that the line discipline hands on the bytes unchanged.
    int slave = open(slave_path.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    termios attributes;
    ASSERT_EQ(tcgetattr(slave, &attributes), 0);
    cfmakeraw(&attributes);
    ASSERT_EQ(tcsetattr(slave, TCSANOW, &attributes), 0);

    std::string bytes = "\x1b[K\x02\x00\r\n\x0c" + std::string(5000, '\x55');
    std::string received;
    std::thread reader([&] {
        char buffer[4096];
        while (received.size() < bytes.size()) {
            ssize_t n = read(master, buffer, sizeof(buffer));
            if (n <= 0)
                break;
            received.append(buffer, size_t(n));
        }
    });
    TransportAddOn transport("Device");
    EXPECT_TRUE(Send(transport, PrinterAt(slave_path), bytes));
    reader.join();
    EXPECT_EQ(received, bytes);
    close(slave);
    close(master);
}

TEST_F(TransportsTest, DeviceWritesToANamedPipeAndFailsWithoutAReader)
{
    std::string fifo = root.Home("port");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    TransportAddOn transport("Device");
    std::string printer = PrinterAt(fifo);
    EXPECT_EQ(transport.Open(printer), nullptr);

    int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_TRUE(Send(transport, printer, "pipe bytes"));
    char buffer[64];
    ssize_t n = read(reader, buffer, sizeof(buffer));
    EXPECT_EQ(std::string(buffer, size_t(std::max<ssize_t>(n, 0))), "pipe bytes");
    close(reader);
}

// A listening socket on the loopback interface, on a port of the system's choice.
class Listener
{
public:
    Listener()
    {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        listen(fd, 1);
        socklen_t length = sizeof(address);
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }
    ~Listener() { close(fd); }

    // Accepts one connection and reads it to its end.
    std::string ReceiveAll() const
    {
        int connection = accept(fd, nullptr, nullptr);
        std::string received;
        char buffer[4096];
        for (ssize_t n; (n = read(connection, buffer, sizeof(buffer))) > 0;)
            received.append(buffer, size_t(n));
        close(connection);
        return received;
    }

    int fd;
    int port = 0;
};

TEST_F(TransportsTest, NetworkSendsARawStream)
{
    Listener listener;
    std::string received;
    std::thread server([&] { received = listener.ReceiveAll(); });
    TransportAddOn transport("Network");
    std::string bytes = Payload();
    EXPECT_TRUE(Send(transport, PrinterAt("127.0.0.1:" + std::to_string(listener.port)), bytes));
    server.join();
    EXPECT_EQ(received, bytes);
}

TEST_F(TransportsTest, NetworkAddressesThatConnectNowhere)
{
    int closed_port;
    {
        Listener gone;
        closed_port = gone.port;
    }
    TransportAddOn transport("Network");
    for (std::string address :
         {"127.0.0.1:" + std::to_string(closed_port), std::string("127.0.0.1:"),
          std::string("127.0.0.1:0"), std::string("127.0.0.1:65536"), std::string("127.0.0.1:x"),
          std::string(":9100"), std::string("[::1"), std::string("[::1]x")})
        EXPECT_EQ(transport.Open(PrinterAt(address)), nullptr) << address;
}

TEST_F(TransportsTest, NetworkReportsAPeerThatWentAway)
{
    Listener listener;
    std::thread server([&] { close(accept(listener.fd, nullptr, nullptr)); });
    TransportAddOn transport("Network");
    BDataIO* stream = transport.Open(PrinterAt("127.0.0.1:" + std::to_string(listener.port)));
    ASSERT_NE(stream, nullptr);
    server.join();
    std::string bytes = Payload();
    ssize_t result = 0;
    for (int i = 0; i < 100 && result >= 0; i++)
        result = stream->Write(bytes.data(), bytes.size());
    EXPECT_LT(result, 0);
    transport.exit();
}

} // namespace
