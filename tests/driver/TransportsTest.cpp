// The File, Device and Network transports, loaded as the driver loads them.

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include <DataIO.h>
#include <Message.h>
#include <OS.h>
#include <PrintAddOnDefs.h>

#include "DriverTestRoot.h"

namespace
{

// Loads the built transports as add-ons, sends jobs through them and compares what arrives at a
// file, terminal, pipe or loopback socket with what was sent. TransportAddOn owns the loaded
// image, and a job runs through Open, Write on the stream and then exit, which ends the stream and
// gives the job's final status. Send serves jobs that must succeed; send_job also gathers the
// first write error and the text on standard error. Listener, PipeReader and LoopbackPrinter play
// the receiving side, and StallLimit shortens the wait for a printer that takes nothing.
class TransportAddOn
{
public:
    // The two pointers are set together or not at all: a failed load or one missing symbol leaves
    // both null. Open calls init without a check, so it needs an add-on that loaded completely.
    explicit TransportAddOn(const std::string& name)
        : image(load_add_on(built_transport_path(name).c_str()))
    {
        void* init_address = nullptr;
        void* exit_address = nullptr;
        if (image >= 0 &&
            get_image_symbol(image, "init_transport", B_SYMBOL_TYPE_TEXT, &init_address) == B_OK &&
            get_image_symbol(image, "exit_transport", B_SYMBOL_TYPE_TEXT, &exit_address) == B_OK) {
            init = reinterpret_cast<BDataIO* (*)(BMessage*)>(init_address);
            exit = reinterpret_cast<status_t (*)()>(exit_address);
        }
    }
    ~TransportAddOn()
    {
        // The stream's code lives in this image, so a stream from Open has to be ended with exit
        // before the object goes.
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
    status_t (*exit)() = nullptr;
};

class TransportsTest : public testing::Test
{
protected:
    // A spool directory whose "transport_address" is address.
    std::string PrinterAt(const std::string& address, Terminator terminator = Terminator::kNone)
    {
        // Repeated calls in one test reuse printer p and give it a new address, which lets a loop
        // try one address after another.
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
        // Two writes put a boundary inside the data; "short" goes out as 3 + 2 bytes. The bytes
        // must number at least 3, or the second size would wrap around. A failed write or exit is
        // reported by the EXPECT lines, not by the result.
        EXPECT_EQ(stream->Write(bytes.data(), 3), 3);
        EXPECT_EQ(stream->Write(bytes.data() + 3, bytes.size() - 3), ssize_t(bytes.size() - 3));
        EXPECT_EQ(transport.exit(), B_OK);
        return true;
    }

    // More than the streams gather before they write, and not a multiple of it.
    static std::string Payload()
    {
        std::string bytes;
        // The i / 256 term moves the pattern by one in each block: byte 0 is 0 and byte 256 is
        // 1793 mod 256 = 1. Neighbouring blocks of 256 therefore differ, and a lost, doubled or
        // swapped one shows up in the comparison.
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
        // open_transport_stream must stay hidden inside each library, so looking it up with any
        // symbol type has to fail.
        void* address = nullptr;
        EXPECT_NE(
            get_image_symbol(transport.image, "open_transport_stream", B_SYMBOL_TYPE_ANY, &address),
            B_OK);
    }
}

TEST_F(TransportsTest, FileWritesEveryByteIntoANewFile)
{
    TransportAddOn transport("File");
    // The umask belongs to the whole process and is inherited, so it is fixed here to make the
    // 0644 checked below independent of where the tests run.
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
    // The old content is longer than the new, so without truncation 995 of the x characters would
    // remain behind "short".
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
    // A message without the field is a different failure from a path that does not exist, and it
    // too must end in a null stream.
    BMessage empty(B_TRANSPORT_INIT);
    EXPECT_EQ(file.init(&empty), nullptr) << "no printer_file";

    DriverTestRoot::SetAttribute(printer, "transport_address", root.Home("no/such/dir/out"));
    EXPECT_EQ(file.Open(printer), nullptr);
    DriverTestRoot::SetAttribute(printer, "transport_address", std::string(2000, 'a'));
    EXPECT_EQ(file.Open(printer), nullptr) << "longer than a path";

    TransportAddOn device("Device");
    std::string regular = root.Home("regular");
    // The content shows that the Device transport turned the file away before it truncated or
    // wrote anything.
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
    // The add-on keeps one current stream, so a second open is refused until exit has ended the
    // first. The refused call must leave the first stream usable for that exit.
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
    // This descriptor stays open until the end. Once the last descriptor of the slave side closes,
    // reading the master can fail with a hangup, which could end the reader before all bytes are
    // in.
    ASSERT_GE(slave, 0);
    termios attributes;
    ASSERT_EQ(tcgetattr(slave, &attributes), 0);
    cfmakeraw(&attributes);
    ASSERT_EQ(tcsetattr(slave, TCSANOW, &attributes), 0);

    std::string bytes = "\x1b[K\x02\x00\r\n\x0c" + std::string(5000, '\x55');
    std::string received;
    // A terminal holds only a limited amount of unread data, so the master side is drained while
    // Send is still writing. The main thread looks at received only after join, so no lock is
    // needed.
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
    // Nobody has the pipe open for reading yet. A blocking open for writing would wait for a
    // reader here, but the transport must return null at once.
    EXPECT_EQ(transport.Open(printer), nullptr);

    // O_NONBLOCK lets the reading end open before there is a writer. The ten bytes then wait in
    // the pipe until the read after Send.
    int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_TRUE(Send(transport, printer, "pipe bytes"));
    char buffer[64];
    ssize_t n = read(reader, buffer, sizeof(buffer));
    // A failed read gives -1, which as a size_t would be a huge length; the clamp turns it into an
    // empty string that fails the comparison.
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
        // The port in the zeroed address is 0, which asks the system for a free one; getsockname
        // then tells which it chose.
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
        // The connection is read until the sender ends its side, and is closed only afterwards.
        // That close is what the Network transport waits for at the end of a job.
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
    // The server runs on its own thread because the sender's exit does not finish before the peer
    // has read the data and closed. It must be joined before received is read.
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
        // The inner scope closes the socket again, which leaves a port number that was free a
        // moment ago and on which nothing listens.
        Listener gone;
        closed_port = gone.port;
    }
    TransportAddOn transport("Network");
    // Besides the refused port, these are a missing port, the values just outside 1 to 65535, a
    // port that is no number, a missing host, an unclosed bracket and text after the bracket that
    // is not a colon and port.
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
    // Joining first makes sure that the peer has closed before the first Write.
    server.join();
    std::string bytes = Payload();
    ssize_t result = 0;
    // The first write after the peer's close can still succeed, because the system accepts the
    // bytes before the reset comes back. The loop therefore repeats until an error shows, at most
    // 100 times.
    for (int i = 0; i < 100 && result >= 0; i++)
        result = stream->Write(bytes.data(), bytes.size());
    EXPECT_LT(result, 0);
    transport.exit();
}

// What a job through a transport came to: the first failing Write, what exit_transport
// returned, and the lines the transport wrote on standard error.
struct Outcome {
    // When this stays false, write and exit keep B_OK although no job ran, so callers have to look
    // at it first.
    bool opened = false;
    status_t write = B_OK;
    status_t exit = B_OK;
    std::string reported;
};

// Sends size bytes in pieces, as the driver does, then ends the job; after_open runs once
// the stream is open.
Outcome send_job(const TransportAddOn& transport, const std::string& printer, size_t size,
                 const std::function<void()>& after_open = {})
{
    Outcome outcome;
    // The capture starts before the open so that messages about a failed open are caught too.
    // Every path reaches GetCapturedStderr below, as a second capture cannot start while one is
    // active.
    testing::internal::CaptureStderr();
    BDataIO* stream = transport.Open(printer);
    outcome.opened = stream != nullptr;
    if (stream != nullptr) {
        if (after_open)
            after_open();
        const std::string piece(4096, '\x55');
        // The last piece is shorter: 10000 bytes go out as 4096 + 4096 + 1808. The first error
        // ends the loop, but exit is still called to close the stream and collect the final
        // status.
        for (size_t sent = 0; sent < size && outcome.write == B_OK;) {
            size_t length = std::min(piece.size(), size - sent);
            ssize_t written = stream->Write(piece.data(), length);
            if (written < 0)
                outcome.write = status_t(written);
            sent += length;
        }
        outcome.exit = transport.exit();
    }
    outcome.reported = testing::internal::GetCapturedStderr();
    return outcome;
}

// A stall limit for one test, so that a printer that takes nothing fails it at once.
class StallLimit
{
public:
    // The variable is process-wide and is looked at when a stream opens, so the object must exist
    // before the open. Its destructor removes the variable and does not bring back an earlier
    // value.
    explicit StallLimit(const char* seconds) { setenv("STIPPLE_TRANSPORT_TIMEOUT", seconds, 1); }
    ~StallLimit() { unsetenv("STIPPLE_TRANSPORT_TIMEOUT"); }
};

// A named pipe with a reader that never reads, or none left: the two ways a pipe's reader
// lets a writer down.
class PipeReader
{
public:
    explicit PipeReader(const std::string& path) : fPath(path)
    {
        mkfifo(path.c_str(), 0600);
        // The nonblocking open succeeds without a writer, and the open reading end is what allows
        // a transport to open the pipe at all.
        fFd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    }
    ~PipeReader() { Leave(); }
    void Leave()
    {
        // The destructor calls this as well, so the descriptor is marked -1 to keep a second call
        // from closing a number that may since belong to something else.
        if (fFd >= 0)
            close(fFd);
        fFd = -1;
    }

private:
    std::string fPath;
    int fFd = -1;
};

TEST_F(TransportsTest, OpenFailuresSayWhereAndWhy)
{
    int closed_port;
    {
        Listener gone;
        closed_port = gone.port;
    }
    std::string fifo = root.Home("unread");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string regular = root.Home("regular");
    write_file(regular, "");
    std::string refused = "127.0.0.1:" + std::to_string(closed_port);
    struct Case {
        const char* transport;
        std::string address;
        std::string reported;
    };
    const Case cases[] = {
        {"File", root.Home("no/dir/out"), "cannot open: No such file or directory"},
        {"File", root.Home(""), "cannot open: Is a directory"},
        {"Device", root.Home("no-port"), "cannot open: No such file or directory"},
        {"Device", regular, "not a printer port: neither a character device nor a named pipe"},
        {"Device", fifo,
         "cannot open: No such device or address (a named pipe that nothing reads, or a port "
         "whose device is gone)"},
        {"Network", refused, "cannot connect: Connection refused"},
        {"Network", "127.0.0.1:x",
         "not HOST or HOST:PORT with a port from 1 to 65535 (an IPv6 address with a port goes "
         "in brackets)"},
    };
    for (const Case& c : cases) {
        TransportAddOn transport(c.transport);
        Outcome outcome = send_job(transport, PrinterAt(c.address), 10);
        EXPECT_FALSE(outcome.opened) << c.address;
        EXPECT_EQ(outcome.reported,
                  std::string(c.transport) + " transport: " + c.address + ": " + c.reported + "\n");
    }

    TransportAddOn file("File");
    // This printer has a different name from the p used above, so no address from the table is
    // left on it.
    Outcome outcome = send_job(file, root.MakePrinter("unset"), 10);
    EXPECT_FALSE(outcome.opened);
    EXPECT_EQ(outcome.reported, "File transport: the printer has no usable \"transport_address\" "
                                "(missing, empty or longer than a path)\n");
    // The address is usable here, so the limit alone stops the open. 1e9 is a valid number but
    // lies above the 86400 seconds of a day.
    for (const char* limit : {"abc", "0", "-1", "1e9", "nan"}) {
        StallLimit stall(limit);
        outcome = send_job(file, PrinterAt(root.Home("out.bj")), 10);
        EXPECT_FALSE(outcome.opened) << limit;
        EXPECT_EQ(outcome.reported, "File transport: " + root.Home("out.bj") +
                                        ": STIPPLE_TRANSPORT_TIMEOUT=" + limit +
                                        " is not a number of seconds above 0 and at most a day\n");
    }
}

// The last bytes of a job leave the buffer only when the job ends: a job shorter than the
// buffer fails there, and a longer one at the Write that fails. Either way the cause is told
// once, and a pipe's reader that went away is an error rather than a SIGPIPE.
TEST_F(TransportsTest, WriteFailuresFailTheJobWithTheirCause)
{
    // By default this signal ends the process. Restoring that here means the pipe rows pass only
    // if the transport itself turns the broken pipe into an error.
    signal(SIGPIPE, SIG_DFL);
    StallLimit stall("0.2");
    const std::string full = "cannot write: No space left on device";
    const std::string stalled =
        "timed out: the printer took no data for 0.2 s (STIPPLE_TRANSPORT_TIMEOUT sets how long "
        "to wait)";
    struct Case {
        const char* transport;
        enum { kDevFull, kReaderStops, kReaderLeaves } port;
        size_t size;
        bool write_fails;
        std::string reported;
    };
    // 100 bytes stay in the transport's buffer, so each Write succeeds and only exit fails. 200000
    // bytes exceed that buffer and also what a pipe normally holds, so a Write fails. A reader
    // that merely stops appears only with the large size, since the pipe would simply take 100
    // bytes.
    const Case cases[] = {
        {"File", Case::kDevFull, 100, false, full},
        {"Device", Case::kDevFull, 100, false, full},
        {"File", Case::kDevFull, 200000, true, full},
        {"Device", Case::kReaderLeaves, 100, false, "cannot write: Broken pipe"},
        {"File", Case::kReaderLeaves, 200000, true, "cannot write: Broken pipe"},
        {"Device", Case::kReaderStops, 200000, true, stalled},
        {"File", Case::kReaderStops, 200000, true, stalled},
    };
    for (const Case& c : cases) {
        std::string address = "/dev/full";
        std::unique_ptr<PipeReader> reader;
        if (c.port != Case::kDevFull) {
            address = root.Home("pipe");
            // Each row needs a fresh pipe, because mkfifo fails on a path that exists. On the
            // first pipe row there is nothing to remove, which is no error.
            std::filesystem::remove(address);
            reader = std::make_unique<PipeReader>(address);
        }
        TransportAddOn transport(c.transport);
        std::string name = std::string(c.transport) + " " + std::to_string(c.size) + " " +
                           std::to_string(int(c.port));
        // The reader leaves only after the open, as without a reader the open itself would fail
        // and the write error would not be reached.
        Outcome outcome = send_job(transport, PrinterAt(address), c.size, [&] {
            if (c.port == Case::kReaderLeaves)
                reader->Leave();
        });
        ASSERT_TRUE(outcome.opened) << name;
        EXPECT_EQ(outcome.write != B_OK, c.write_fails) << name;
        EXPECT_NE(outcome.exit, B_OK) << name;
        // exit has to repeat the status of the failed Write. The exact comparison of the text
        // below also catches a cause that is reported twice.
        if (c.write_fails) {
            EXPECT_EQ(outcome.exit, outcome.write) << name;
        }
        EXPECT_EQ(outcome.reported,
                  std::string(c.transport) + " transport: " + address + ": " + c.reported + "\n")
            << name;
    }
}

// A printer on a loopback port that behaves as told, on a thread of its own. It is stopped
// and its sockets closed when the object goes, however the test ended.
class LoopbackPrinter
{
public:
    enum class Peer {
        kReadsAllAndCloses,
        kReadsAllAndStays,
        kClosesAtOnce,
        kReadsSomeAndResets,
        kReadsSomeAndCloses,
        kNeverReads,
        kNeverAccepts,
    };

    explicit LoopbackPrinter(Peer peer) : fPeer(peer)
    {
        // The pipe carries the request to stop: closing its writing end wakes a poll on the
        // reading end. It must exist before the thread starts, since Serve polls it.
        pipe2(fStop, O_CLOEXEC);
        fThread = std::thread([this] { Serve(); });
    }
    ~LoopbackPrinter()
    {
        // The order matters: closing the writing end releases the thread, join waits for it, and
        // only then may the end it polls be closed.
        close(fStop[1]);
        fThread.join();
        close(fStop[0]);
    }

    std::string Address() const { return "127.0.0.1:" + std::to_string(fListener.port); }
    // Waits until the printer has done what it does with a connection.
    void WaitUntilDone() { fDone.get_future().wait(); }
    // Read this only after WaitUntilDone, because until then the thread may still be appending.
    std::string Received() const { return fReceived; }

private:
    // False once the test asks the printer to stop.
    bool WaitFor(int fd) const
    {
        // The poll has no time limit. A request to stop wins even when fd is ready too; the hangup
        // is reported in revents without being asked for.
        pollfd fds[] = {{fd, POLLIN, 0}, {fStop[0], POLLIN, 0}};
        return poll(fds, 2, -1) > 0 && fds[1].revents == 0;
    }

    void Serve()
    {
        int connection = -1;
        // A peer that never accepts leaves the connection in the listener's queue. The system
        // completes the handshake all the same, so the transport connects and can send until the
        // buffers are full.
        if (fPeer != Peer::kNeverAccepts && WaitFor(fListener.fd))
            connection = accept(fListener.fd, nullptr, nullptr);
        bool open = connection >= 0 && Handle(connection);
        fDone.set_value();
        // Both poll entries are the stop pipe here, so this waits for the destructor and keeps a
        // connection that stays open from closing earlier.
        WaitFor(fStop[0]);
        if (open)
            close(connection);
    }

    // Whether the connection is still open afterwards.
    bool Handle(int connection)
    {
        char buffer[65536];
        switch (fPeer) {
        case Peer::kReadsAllAndCloses:
        case Peer::kReadsAllAndStays:
            for (ssize_t n;
                 WaitFor(connection) && (n = read(connection, buffer, sizeof(buffer))) > 0;)
                fReceived.append(buffer, size_t(n));
            break;
        case Peer::kReadsSomeAndResets:
        case Peer::kReadsSomeAndCloses:
            // At most 10 bytes are taken, so the rest of the job is left unread. Closing a socket
            // with unread data normally sends a reset, which is why the row that merely closes
            // also counts as broken.
            if (WaitFor(connection))
                read(connection, buffer, 10);
            break;
        default:
            break;
        }
        if (fPeer == Peer::kReadsSomeAndResets) {
            // Lingering switched on with a time of 0 makes close drop the connection with a reset
            // instead of an orderly end.
            linger reset = {1, 0};
            setsockopt(connection, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
        }
        bool stays = fPeer == Peer::kReadsAllAndStays || fPeer == Peer::kNeverReads;
        if (!stays)
            close(connection);
        return stays;
    }

    Peer fPeer;
    Listener fListener;
    int fStop[2] = {-1, -1};
    // Its future can be taken only once, so WaitUntilDone may be called once per object.
    std::promise<void> fDone;
    std::string fReceived;
    std::thread fThread;
};

// A job on a connection is whole only once the printer has acknowledged every byte and
// closed its end, however short the job: a reset or an early close fails it, and a printer
// that takes nothing fails it at the stall limit.
TEST_F(TransportsTest, NetworkJobsEndWithThePrintersClose)
{
    StallLimit stall("0.3");
    using Peer = LoopbackPrinter::Peer;
    enum class End { kWhole, kBroken, kStalled };
    struct Case {
        Peer peer;
        size_t size;
        End end;
    };
    // 32 << 20 is 33554432 bytes, meant to exceed what the socket buffers on both sides absorb, so
    // that sending stalls. A printer that has read everything but keeps its end open still gives a
    // whole job with nothing reported.
    const Case cases[] = {
        {Peer::kReadsAllAndCloses, 300000, End::kWhole},
        {Peer::kReadsAllAndStays, 1000, End::kWhole},
        {Peer::kClosesAtOnce, 1000, End::kBroken},
        {Peer::kReadsSomeAndResets, 1000, End::kBroken},
        {Peer::kReadsSomeAndCloses, 1000, End::kBroken},
        {Peer::kReadsSomeAndResets, 300000, End::kBroken},
        {Peer::kNeverReads, 32 << 20, End::kStalled},
        {Peer::kNeverAccepts, 32 << 20, End::kStalled},
    };
    // Whether the peer's reset reaches a send or the wait for the close is a race.
    std::vector<std::string> broken;
    for (const char* what :
         {"cannot write: ", "the connection broke before the printer took the job: "})
        for (const char* why : {"Broken pipe\n", "Connection reset by peer\n"})
            broken.push_back(std::string(what) + why);
    for (const Case& c : cases) {
        LoopbackPrinter printer(c.peer);
        TransportAddOn transport("Network");
        std::string name = std::to_string(int(c.peer)) + " " + std::to_string(c.size);
        // For this peer the first Write waits until the connection has been closed, so the close
        // cannot come after the job. The other peers act while the job is being sent.
        Outcome outcome = send_job(transport, PrinterAt(printer.Address()), c.size, [&] {
            if (c.peer == Peer::kClosesAtOnce)
                printer.WaitUntilDone();
        });
        ASSERT_TRUE(outcome.opened) << name << ": " << outcome.reported;
        EXPECT_EQ(outcome.exit == B_OK, c.end == End::kWhole) << name << ": " << outcome.reported;
        std::string prefix = "Network transport: " + printer.Address() + ": ";
        switch (c.end) {
        case End::kWhole:
            EXPECT_EQ(outcome.reported, "") << name;
            break;
        case End::kBroken:
            // Two places and two causes give four accepted texts, and the whole output must equal
            // one of them, so an extra line fails as well.
            EXPECT_TRUE(std::any_of(
                broken.begin(), broken.end(),
                [&](const std::string& text) { return outcome.reported == prefix + text; }))
                << name << ": " << outcome.reported;
            break;
        case End::kStalled:
            EXPECT_EQ(outcome.reported, prefix +
                                            "timed out: the printer took no data for 0.3 s "
                                            "(STIPPLE_TRANSPORT_TIMEOUT sets how long to wait)\n")
                << name;
            EXPECT_EQ(outcome.exit, B_TIMED_OUT) << name;
            break;
        }
    }
    // The table compares status and messages only; this last job also compares the bytes the
    // printer received. WaitUntilDone comes before that so the reading thread has finished.
    LoopbackPrinter whole(Peer::kReadsAllAndCloses);
    TransportAddOn transport("Network");
    EXPECT_TRUE(Send(transport, PrinterAt(whole.Address()), Payload()));
    whole.WaitUntilDone();
    EXPECT_EQ(whole.Received(), Payload());
}

} // namespace
