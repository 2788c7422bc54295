#include <gtest/gtest.h>

#include <cairo-pdf.h>
#include <cairo.h>
#include <jpeglib.h>
#include <zlib.h>

#include <ByteOrder.h>
#include <DataIO.h>
#include <Message.h>
#include <Node.h>
#include <Picture.h>
#include <Rect.h>
#include <SpoolFormat.h>
#include <View.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <poll.h>
#include <regex>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "documents/TestPageDocument.h"
#include "pipeline/CollectedStream.h"
#include "tests/print/SmallPicture.h"

// Start copies just the sanitizer options out of it; the rest of a command's environment is built
// from nothing.
extern char** environ;

namespace fs = std::filesystem;

namespace
{

// exitCode stays -1 when the command could not be started or waited for, which no normal exit
// yields. A command ended by a signal gets 128 plus the signal's number.
struct Result {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// A file that cannot be opened reads as an empty string, so a caller cannot tell a missing file
// from an empty one by the result alone.
std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream is a temporary, closed at the end of the statement, so the bytes are in the file
// before a command started next opens it. An existing file is truncated and rewritten in place,
// not replaced by a new one.
void write_file(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// The dots of a 1-bit or colour PNG: true where a pixel is black.
struct Dots {
    // Both sizes stay 0 when the image cannot be loaded.
    int width = 0;
    int height = 0;
    // Row after row, width entries each: the pixel at x, y has the index y * width + x.
    std::vector<bool> black;

    // Pixels to the right of or below the image count as white, which lets images of different
    // sizes be compared. Only the upper bounds are checked, so x and y must not be negative.
    bool At(int x, int y) const
    {
        return x < width && y < height && black[size_t(y) * size_t(width) + size_t(x)];
    }
    size_t Count() const { return size_t(std::count(black.begin(), black.end(), true)); }
};

// Reads a PNG: its size into *width and *height, then pixel(x, y, rgb) for every pixel, row
// by row. Nothing is read from a file that is no PNG.
void read_png(const fs::path& path, int* width, int* height,
              const std::function<void(int, int, uint32_t)>& pixel)
{
    cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
        *width = cairo_image_surface_get_width(image);
        *height = cairo_image_surface_get_height(image);
        const unsigned char* data = cairo_image_surface_get_data(image);
        int stride = cairo_image_surface_get_stride(image);
        for (int y = 0; y < *height; y++) {
            const uint32_t* row = reinterpret_cast<const uint32_t*>(data + y * stride);
            for (int x = 0; x < *width; x++)
                pixel(x, y, row[x] & 0xFFFFFF);
        }
    }
    cairo_surface_destroy(image);
}

Dots read_dots(const fs::path& path)
{
    Dots dots;
    read_png(path, &dots.width, &dots.height,
             [&](int, int, uint32_t rgb) { dots.black.push_back(rgb == 0); });
    return dots;
}

// The pixels where the two differ, over the area of both; a page without dots in its last
// columns decodes narrower than it was drawn.
size_t count_differences(const Dots& a, const Dots& b)
{
    // Both loops run to the larger size and At answers white outside an image. With a 8 columns
    // wide and b 10, a black dot of b in column 9 counts as one difference, while white extra
    // columns count as none.
    size_t differences = 0;
    for (int y = 0; y < std::max(a.height, b.height); y++) {
        for (int x = 0; x < std::max(a.width, b.width); x++)
            differences += a.At(x, y) != b.At(x, y);
    }
    return differences;
}

// Runs the built command with a user root of its own, the build tree's system root and the
// headless display.
class StippleCommandTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the six X, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/stipple-host-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        fDirectory = pattern;
        // Makes the user root along with the test's directory, so a command finds it there from
        // its first run.
        fs::create_directories(Home());
    }

    void TearDown() override
    {
        // Finished commands and ones that never started are -1 in the list. The check for a
        // positive pid is vital, since kill with -1 would signal every process the user may
        // signal.
        for (pid_t pid : fStarted) {
            if (pid > 0 && kill(pid, SIGKILL) == 0)
                waitpid(pid, nullptr, 0);
        }
        // Comes after the children are killed and reaped, so that none of them still writes into
        // the tree while it is removed.
        fs::remove_all(fDirectory);
    }

    fs::path Home() const { return fDirectory / "home"; }
    // The commands run with this directory as their working directory, so "out.bj" in an argument
    // and File("out.bj") in a test are the same file.
    fs::path File(const char* name) const { return fDirectory / name; }
    // A printer is a directory of this name; its settings files and the spool files of its jobs
    // lie in it, and its model is an attribute of it.
    fs::path PrinterPath(const char* name) const { return Home() / "settings/printers" / name; }

    // Pages of noise, printed on "desk" from their PDF and spooled by `stipple spool`.
    void PrintAndSpoolNoise(int pages, std::string* printed, std::string* spool);

    // A command started and not yet finished; TearDown ends the ones a failed test left.
    struct Running {
        // Stays -1 when the spawn failed; Finish then waits for nothing and returns an exit code
        // of -1.
        pid_t pid = -1;
        fs::path out;
        fs::path err;
    };

    // Blocks until the command exits, with no time limit. Input and output go through files, so
    // neither side can block on a full pipe however much is written.
    Result Run(std::vector<std::string> arguments, const std::string& input = "")
    {
        return Finish(Start(std::move(arguments), input));
    }

    // Runs the command with the input written into a pipe on its standard input as it reads.
    Result RunPiped(std::vector<std::string> arguments, const std::string& input)
    {
        // ends[0] is the reading end for the command, ends[1] the writing end kept here.
        int ends[2];
        // With close-on-exec the command does not inherit the writing end; if it did, it would
        // hold its own input open and never see the end of it. The copy placed on descriptor 0
        // does not carry the flag.
        if (pipe2(ends, O_CLOEXEC) != 0)
            return {};
        Running running = Start(std::move(arguments), "", ends[0]);
        // The command now has the only reading end. Without this, a write after the command has
        // gone would block once the pipe is full instead of failing.
        close(ends[0]);
        // A command that refuses its input after the first bytes closes the pipe early.
        signal(SIGPIPE, SIG_IGN);
        // A pipe may take fewer bytes than offered, so at moves on by what was taken. An
        // interrupted write is repeated; any other failure ends the feeding without failing the
        // test, since the command's own result tells what happened.
        for (size_t at = 0; at < input.size();) {
            ssize_t written = write(ends[1], input.data() + at, input.size() - at);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                break;
            at += size_t(written);
        }
        // This is what gives the command its end of file, so it has to come before Finish, which
        // would otherwise wait for a command that waits for more input.
        close(ends[1]);
        return Finish(running);
    }

    // Standard input is a file holding input, or inputFd when one is given.
    Running Start(std::vector<std::string> arguments, const std::string& input = "",
                  int inputFd = -1)
    {
        std::string run = std::to_string(fStarted.size());
        Running running{-1, fDirectory / ("stdout-" + run), fDirectory / ("stderr-" + run)};
        fs::path in = fDirectory / ("stdin-" + run);
        write_file(in, input);
        std::vector<std::string> environment = {
            "STIPPLE_HOME=" + Home().string(),
            "STIPPLE_SYSTEM_ROOT=" STIPPLE_BUILD_DIR "/lib/stipple",
            "STIPPLE_DISPLAY=headless",
            "PATH=/usr/bin:/bin",
        };
        environment.insert(environment.end(), fEnvironment.begin(), fEnvironment.end());
        for (char** variable = environ; *variable != nullptr; variable++) {
            if (strncmp(*variable, "ASAN_OPTIONS=", 13) == 0 ||
                strncmp(*variable, "UBSAN_OPTIONS=", 14) == 0 ||
                strncmp(*variable, "TSAN_OPTIONS=", 13) == 0)
                environment.push_back(*variable);
        }
        // The leaks the suite's suppressions ignore stay ignored, and a sanitizer build does
        // not report them on the command's standard error.
        const char* leakOptions = getenv("LSAN_OPTIONS");
        environment.push_back(
            "LSAN_OPTIONS=" + (leakOptions != nullptr ? std::string(leakOptions) + ":" : "") +
            "print_suppressions=0");
        arguments.insert(arguments.begin(), STIPPLE_BUILD_DIR "/bin/stipple");
        arguments.insert(arguments.begin(), fLauncher.begin(), fLauncher.end());
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& variable : environment)
            envp.push_back(variable.data());
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (inputFd >= 0)
            posix_spawn_file_actions_adddup2(&actions, inputFd, 0);
        else
            posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, running.out.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, running.err.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addchdir_np(&actions, fDirectory.c_str());
        if (posix_spawn(&running.pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            running.pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        fStarted.push_back(running.pid);
        return running;
    }

    // To be called once for each started command: the wait succeeds just once, and a second call
    // would report -1.
    Result Finish(const Running& running)
    {
        Result result;
        int status = 0;
        // A pid of -1 must not reach waitpid, which would take it to mean any child and could reap
        // another command that is still running.
        if (running.pid > 0 && waitpid(running.pid, &status, 0) == running.pid) {
            // The convention of the shells: a command ended by SIGTERM, which is 15, reports 143.
            result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            // Once reaped, the pid may be given to another process, so it is taken out of
            // TearDown's reach.
            std::replace(fStarted.begin(), fStarted.end(), running.pid, pid_t(-1));
        }
        // Read after the exit, when the output is complete. Tests that need the messages of a
        // running command read running.err themselves.
        result.out = read_file(running.out);
        result.err = read_file(running.err);
        return result;
    }

    // A printer of a BJC model that prints into out.bj.
    void AddPrinter(const char* name = "desk")
    {
        // The relative address resolves against the working directory, so the output is
        // File("out.bj").
        Result added = Run({"add-printer", name, "--model", "BJC-600", "--transport", "File",
                            "--address", "out.bj"});
        // A fatal assertion leaves just this helper; the calling test is marked as failed but goes
        // on.
        ASSERT_EQ(added.exitCode, 0) << added.err;
    }

    fs::path fDirectory;
    // More variables for the commands that Run starts.
    std::vector<std::string> fEnvironment;
    // A program the command is run through, and its arguments, before the command's own.
    std::vector<std::string> fLauncher;
    // One entry for each call of Start, in order, set to -1 once Finish has reaped the process.
    std::vector<pid_t> fStarted;
};

// Draws a black rectangle, a mid-gray disc and a thin slanted line, so that solid areas, halftoned
// gray and a fine edge all come up in the comparison of dots.
void write_pdf(const fs::path& path)
{
    // Two inches square: small enough to render fast, with edges that show any shift.
    cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), 144, 144);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_rectangle(cr, 10, 10, 60, 30);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
    // The end angle of 6.3 is a little more than a full turn of about 6.283, which closes the
    // circle.
    cairo_arc(cr, 100, 100, 30, 0, 6.3);
    cairo_fill(cr);
    cairo_set_line_width(cr, 0.5);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_move_to(cr, 10, 130);
    cairo_line_to(cr, 134, 60);
    cairo_stroke(cr);
    // The context holds a reference to the surface, and the PDF is completed when the last
    // reference goes, so both must be released before the file is used.
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

// A ramp of 24 x 16 pixels from black to a light orange. Tests that damage the header count on the
// fixed layout of a PNG: an 8-byte signature, then the IHDR chunk with its data from byte 16 and
// its CRC at byte 29.
void write_png(const fs::path& path)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 24, 16);
    cairo_t* cr = cairo_create(surface);
    cairo_pattern_t* ramp = cairo_pattern_create_linear(0, 0, 24, 0);
    cairo_pattern_add_color_stop_rgb(ramp, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgb(ramp, 1, 1, 0.8, 0.6);
    cairo_set_source(cr, ramp);
    cairo_paint(cr);
    cairo_pattern_destroy(ramp);
    cairo_destroy(cr);
    cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
}

void write_jpeg(const fs::path& path, int width = 32, int height = 20)
{
    FILE* file = fopen(path.c_str(), "wb");
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // The error manager has to be in place before the compressor is created, as creating it can
    // already report an error. The standard one ends the process on a fatal error.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults are derived from the input colour space, so that has to be set first.
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(size_t(width) * 3);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            // The cast keeps the low 8 bits, so wide images repeat the ramp: x = 31 gives 248 and
            // x = 32 gives 0 again. Green does the same down the image, where y = 22 gives 264,
            // kept as 8.
            row[size_t(x) * 3] = static_cast<unsigned char>(x * 8);
            row[size_t(x) * 3 + 1] = static_cast<unsigned char>(y * 12);
            row[size_t(x) * 3 + 2] = 60;
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    // Writes out the last buffered data and the end marker, so it must precede fclose.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    fclose(file);
}

// The file with its bytes from at on replaced.
void patch_file(const fs::path& path, size_t at, const std::string& bytes)
{
    // The length stays the same as long as the new bytes end within the file; they would extend it
    // otherwise. An offset beyond the end throws.
    std::string contents = read_file(path);
    contents.replace(at, bytes.size(), bytes);
    write_file(path, contents);
}

// Just the low 16 bits are kept: 16000, or 0x3E80, becomes the bytes 3E 80.
std::string big_endian16(uint32_t value)
{
    return {char(value >> 8), char(value)};
}

// 8000, or 0x1F40, becomes the bytes 00 00 1F 40; the casts in big_endian16 drop the upper half
// from the second call.
std::string big_endian32(uint32_t value)
{
    return big_endian16(value >> 16) + big_endian16(value);
}

// Ties two paths together: what print sends to the printer, decoded again, must have the same dots
// as what preview draws for the dots stage.
TEST_F(StippleCommandTest, PrintsWhatThePreviewShows)
{
    AddPrinter();
    write_pdf(File("doc.pdf"));
    write_png(File("ramp.png"));
    write_jpeg(File("photo.jpg"));
    // The form feed starts the second page, which makes this the document with more than one page.
    write_file(File("notes.txt"), "Stipple\n\tprints text\fon two pages\n");
    Result spooled = Run({"spool", "notes.txt", "-o", "job.spool"});
    ASSERT_EQ(spooled.exitCode, 0) << spooled.err;

    // The documents of one page come first. The PNGs of a round are not removed, so a
    // printed-2.png left by notes.txt would fail the check for surplus pages of a one-page
    // document that followed.
    for (std::string input : {"doc.pdf", "ramp.png", "photo.jpg", "notes.txt", "job.spool"}) {
        SCOPED_TRACE(input);
        // Without this, a print that wrote nothing would go unnoticed, since the output of the
        // document before would be decoded.
        fs::remove(File("out.bj"));
        Result printed = Run({"print", "desk", input});
        ASSERT_EQ(printed.exitCode, 0) << printed.err;
        Result decoded = Run({"decode", "out.bj", "-o", "printed-%d.png"});
        ASSERT_EQ(decoded.exitCode, 0) << decoded.err;
        Result previewed = Run({"preview", input, "-o", "preview-%d.png", "--stage", "dots"});
        ASSERT_EQ(previewed.exitCode, 0) << previewed.err;

        // The spool file was made from notes.txt and so has its two pages.
        int pages = input == "notes.txt" || input == "job.spool" ? 2 : 1;
        for (int page = 1; page <= pages; page++) {
            std::string suffix = std::string("-").append(std::to_string(page)).append(".png");
            Dots printedDots = read_dots(File(("printed" + suffix).c_str()));
            Dots previewDots = read_dots(File(("preview" + suffix).c_str()));
            // Two blank or unreadable images have no differences either, so the page must first
            // prove to have something on it.
            EXPECT_GT(printedDots.Count(), 100u) << "page " << page;
            EXPECT_EQ(count_differences(printedDots, previewDots), 0u) << "page " << page;
        }
        // One page more than expected must not have been decoded.
        EXPECT_FALSE(fs::exists(File(
            std::string("printed-").append(std::to_string(pages + 1)).append(".png").c_str())));
    }
}

// A PNG's size, and the box around its pixels that are not white.
struct Ink {
    int width = 0, height = 0;
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;

    bool Wide() const { return right - left > bottom - top; }
};

Ink read_ink(const fs::path& path)
{
    Ink ink;
    read_png(path, &ink.width, &ink.height, [&](int x, int y, uint32_t rgb) {
        if (rgb != 0xFFFFFF) {
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    });
    return ink;
}

// Pictures and text go on the sheet --media names, upright or across it; a PDF keeps its own
// size unless --media fits it to a sheet. What prints is what the preview shows.
TEST_F(StippleCommandTest, LaysDocumentsOnTheChosenSheet)
{
    AddPrinter();
    write_jpeg(File("wide.jpg"), 64, 16);
    write_pdf(File("square.pdf"));
    write_file(File("line.txt"), "A line of text across the page\n");
    // Sheets at 360 dpi: ceil(points * 5) + 1 pixels.
    struct Case {
        const char* input;
        std::vector<std::string> options;
        int width, height;
        bool wide;
    } cases[] = {
        {"wide.jpg", {}, 3061, 3961, true},
        {"wide.jpg", {"--orientation", "landscape"}, 3061, 3961, false},
        {"wide.jpg", {"--media", "a4"}, 2978, 4211, true},
        {"line.txt", {"--media", "A5"}, 2099, 2978, true},
        {"line.txt", {"--media", "A5", "--orientation", "Landscape"}, 2099, 2978, false},
        {"square.pdf", {}, 721, 721, false},
        {"square.pdf", {"--orientation", "landscape"}, 721, 721, false},
        {"square.pdf", {"--media", "EnvDL"}, 1561, 3120, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.input) + " " + (c.options.empty() ? "" : c.options[1]) +
                     (c.options.size() > 2 ? " " + c.options[3] : ""));
        std::vector<std::string> preview = {"preview",    c.input,   "-o",
                                            "raster.png", "--stage", "raster"};
        preview.insert(preview.end(), c.options.begin(), c.options.end());
        Result previewed = Run(preview);
        ASSERT_EQ(previewed.exitCode, 0) << previewed.err;
        const Ink ink = read_ink(File("raster.png"));
        EXPECT_EQ(ink.width, c.width);
        EXPECT_EQ(ink.height, c.height);
        ASSERT_GE(ink.right, 0);
        if (std::string(c.input) != "square.pdf") {
            EXPECT_EQ(ink.Wide(), c.wide);
        }
    }
    // Fitted, the PDF's two inches fill the envelope's width but for its position.
    Ink fitted = read_ink(File("raster.png"));
    EXPECT_GT(fitted.right - fitted.left, 1300);

    std::vector<std::string> options = {"--media", "A5", "--orientation", "landscape"};
    for (std::string input : {"wide.jpg", "line.txt", "square.pdf"}) {
        SCOPED_TRACE(input);
        std::vector<std::string> print = {"print", "desk", input};
        print.insert(print.end(), options.begin(), options.end());
        ASSERT_EQ(Run(print).exitCode, 0);
        ASSERT_EQ(Run({"decode", "out.bj", "-o", "printed.png"}).exitCode, 0);
        std::vector<std::string> preview = {"preview", input, "-o", "dots.png"};
        preview.insert(preview.end(), options.begin(), options.end());
        ASSERT_EQ(Run(preview).exitCode, 0);
        const Dots printed = read_dots(File("printed.png"));
        EXPECT_GT(printed.Count(), 100u);
        EXPECT_EQ(count_differences(printed, read_dots(File("dots.png"))), 0u);
    }

    Result unknown = Run({"print", "desk", "wide.jpg", "--media", "Tabloid"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_NE(unknown.err.find("the sizes are: Letter, Legal"), std::string::npos) << unknown.err;
    EXPECT_EQ(Run({"spool", "wide.jpg", "-o", "x.spool", "--orientation", "sideways"}).exitCode, 2);
}

// Where the ink of a page starts, in dots from the sheet's left and top edges.
struct InkStart {
    int left = -1;
    int top = -1;
};

InkStart ink_start(const Dots& dots)
{
    InkStart start;
    for (int y = 0; y < dots.height; y++) {
        for (int x = 0; x < dots.width; x++) {
            if (!dots.At(x, y))
                continue;
            if (start.top < 0)
                start.top = y;
            if (start.left < 0 || x < start.left)
                start.left = x;
        }
    }
    return start;
}

TEST_F(StippleCommandTest, PrintsAtTheResolutionsMediaAndQualitiesTheModelHas)
{
    Result added = Run({"add-printer", "desk", "--model", "BJC-4300", "--transport", "File",
                        "--address", "out.bj"});
    ASSERT_EQ(added.exitCode, 0) << added.err;
    write_pdf(File("square.pdf"));
    // The PDF's black rectangle starts 10 points from the left and the top at every
    // resolution, to within a dot.
    struct Case {
        std::vector<std::string> options;
        const char* resolutionCommand;
        const char* printMethod; // none: the stream carries no ESC ( c
        int xres, yres;
    } cases[] = {
        {{"--resolution", "180"}, "resolution 180 dpi", nullptr, 180, 180},
        {{"--resolution", "360"}, "resolution 360 dpi", nullptr, 360, 360},
        {{"--resolution", "720x360"}, "resolution 720 x 360 dpi", nullptr, 720, 360},
        {{"--quality", "draft"}, "resolution 180 dpi", "data 14 02 00", 180, 180},
        {{"--quality", "high", "--media-type", "coated"},
         "resolution 720 x 360 dpi",
         "data 14 11 10",
         720,
         360},
        {{"--media-type", "Transparency"}, "resolution 360 dpi", "data 14 20 00", 360, 360},
        {{"--media-type", "glossy-paper"}, "resolution 360 dpi", "data 14 50 00", 360, 360},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options[0] + " " + c.options[1]);
        std::vector<std::string> print = {"print", "desk", "square.pdf"};
        print.insert(print.end(), c.options.begin(), c.options.end());
        Result printed = Run(print);
        ASSERT_EQ(printed.exitCode, 0) << printed.err;
        Result listed = Run({"decode", "--list", "out.bj"});
        EXPECT_NE(listed.out.find(c.resolutionCommand), std::string::npos) << listed.out;
        const size_t method = listed.out.find("ESC ( c");
        if (c.printMethod == nullptr)
            EXPECT_EQ(method, std::string::npos);
        else
            EXPECT_NE(listed.out.find(c.printMethod, method), std::string::npos) << listed.out;
        ASSERT_EQ(Run({"decode", "out.bj", "-o", "printed.png"}).exitCode, 0);
        // The preview shows the dots the printer gets, at every resolution and medium.
        std::vector<std::string> preview = {"preview", "square.pdf", "-o", "dots.png"};
        preview.insert(preview.end(), c.options.begin(), c.options.end());
        Result previewed = Run(preview);
        ASSERT_EQ(previewed.exitCode, 0) << previewed.err;
        const Dots printedDots = read_dots(File("printed.png"));
        EXPECT_GT(printedDots.Count(), 1000u);
        EXPECT_EQ(count_differences(printedDots, read_dots(File("dots.png"))), 0u);
        const InkStart start = ink_start(printedDots);
        EXPECT_NEAR(start.left, 10.0 * c.xres / 72, 1.0);
        EXPECT_NEAR(start.top, 10.0 * c.yres / 72, 1.0);
    }

    Result old = Run(
        {"add-printer", "old", "--model", "BJC-600", "--transport", "File", "--address", "old.bj"});
    ASSERT_EQ(old.exitCode, 0) << old.err;
    struct Refusal {
        std::vector<std::string> arguments;
        const char* message;
    } refusals[] = {
        {{"print", "old", "square.pdf", "--resolution", "720x360"},
         "the BJC-600 does not print at 720x360 dpi; the resolutions are: 180, 360"},
        {{"print", "desk", "square.pdf", "--resolution", "300"},
         "there is no resolution \"300\"; the resolutions are: 180, 360, 720x360"},
        {{"print", "desk", "square.pdf", "--media-type", "glossy"},
         "the media types are: plain, coated, transparency"},
        {{"spool", "square.pdf", "-o", "x.spool", "--quality", "best"},
         "the qualities are: normal, draft, high"},
    };
    for (const Refusal& r : refusals) {
        Result refused = Run(r.arguments);
        EXPECT_EQ(refused.exitCode, 1) << r.message;
        EXPECT_NE(refused.err.find(r.message), std::string::npos) << refused.err;
    }
    EXPECT_FALSE(fs::exists(File("x.spool")));
    // A spool file keeps its resolution, and a printer whose model lacks it refuses it.
    ASSERT_EQ(Run({"spool", "square.pdf", "-o", "wide.spool", "--resolution", "720x360"}).exitCode,
              0);
    Result spooled = Run({"print", "old", "wide.spool"});
    EXPECT_EQ(spooled.exitCode, 1);
    EXPECT_NE(spooled.err.find("spooled at 720x360 dpi, and the BJC-600 does not print at it"),
              std::string::npos)
        << spooled.err;
    EXPECT_FALSE(fs::exists(File("old.bj")));
    ASSERT_EQ(Run({"print", "desk", "wide.spool"}).exitCode, 0);
    EXPECT_NE(Run({"decode", "--list", "out.bj"}).out.find("resolution 720 x 360 dpi"),
              std::string::npos);
}

// Each model takes its own media: the BJC-1000 takes glossy film by its own ESC ( l code,
// printed or spooled without a printer, and the BJC-600, which has no glossy media, refuses
// it with its list and prints nothing.
TEST_F(StippleCommandTest, EachModelTakesItsOwnMediaByItsOwnCodes)
{
    for (const char* printer : {"photo BJC-1000 photo.bj", "old BJC-600 old.bj"}) {
        std::istringstream words(printer);
        std::string name, model, address;
        words >> name >> model >> address;
        Result added = Run(
            {"add-printer", name, "--model", model, "--transport", "File", "--address", address});
        ASSERT_EQ(added.exitCode, 0) << added.err;
    }
    write_pdf(File("square.pdf"));
    ASSERT_EQ(
        Run({"spool", "square.pdf", "-o", "film.spool", "--media-type", "glossy-film"}).exitCode,
        0);
    for (const char* input : {"square.pdf", "film.spool"}) {
        SCOPED_TRACE(input);
        std::vector<std::string> print = {"print", "photo", input};
        if (std::string(input) == "square.pdf")
            print.insert(print.end(), {"--media-type", "glossy-film"});
        Result printed = Run(print);
        ASSERT_EQ(printed.exitCode, 0) << printed.err;
        const std::string listed = Run({"decode", "--list", "photo.bj"}).out;
        EXPECT_NE(listed.find("ESC ( l       2  data 14 70\n"), std::string::npos) << listed;
        EXPECT_NE(listed.find("ESC ( c       3  data 14 60 00"), std::string::npos) << listed;
    }

    const std::string list = "the media types are: plain, coated, transparency, envelope, card, "
                             "other";
    Result refused = Run({"print", "old", "square.pdf", "--media-type", "glossy-film"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("the BJC-600 takes no media type \"glossy-film\"; " + list),
              std::string::npos)
        << refused.err;
    Result spooled = Run({"print", "old", "film.spool"});
    EXPECT_EQ(spooled.exitCode, 1);
    EXPECT_NE(spooled.err.find("spooled for a medium the printer does not take"), std::string::npos)
        << spooled.err;
    EXPECT_FALSE(fs::exists(File("old.bj")) && fs::file_size(File("old.bj")) > 0);
}

// Counts line ends, so a last line without one is not counted. The tests use it to demand one
// complete line.
size_t count_lines(const std::string& text)
{
    return size_t(std::count(text.begin(), text.end(), '\n'));
}

TEST_F(StippleCommandTest, BadInputIsOneClearErrorAndPrintsNothing)
{
    AddPrinter();
    write_file(File("picture.gif"), std::string("GIF89a\x01\0\x01\0\x80\0\0", 13));
    write_file(File("broken.pdf"), "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >>\n");
    write_file(File("empty.txt"), "");
    write_file(File("broken.png"), std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10", 20));
    write_file(File("huge.png"),
               std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\x7f\0\0\0\x7f\0\0\0\x08\x02\0\0\0", 29));
    write_file(File("broken.jpg"), std::string("\xff\xd8\xff\xe0\0\x10JFIF\0", 11));
    // A JPEG cut in its image data, and one whose header claims far more than it holds.
    write_jpeg(File("cut.jpg"), 256, 64);
    fs::resize_file(File("cut.jpg"), fs::file_size(File("cut.jpg")) * 2 / 3);
    write_jpeg(File("claims.jpg"), 256, 64);
    size_t frame = read_file(File("claims.jpg")).find("\xff\xc0");
    patch_file(File("claims.jpg"), frame + 5, big_endian16(16000) + big_endian16(16000));
    cairo_surface_t* poster = cairo_pdf_surface_create(File("poster.pdf").c_str(), 6480, 6480);
    cairo_surface_destroy(poster);
    // PNG headers changed and given their CRC again: one claims 8000 x 8000 pixels for its
    // few bytes of image data, one has a colour type PNG does not define.
    auto patch_png_header = [&](const char* name, size_t at, const std::string& bytes) {
        write_png(File(name));
        patch_file(File(name), at, bytes);
        std::string ihdr = read_file(File(name)).substr(12, 17);
        patch_file(
            File(name), 29,
            big_endian32(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(ihdr.data()), 17))));
    };
    patch_png_header("claims.png", 16, big_endian32(8000) + big_endian32(8000));
    patch_png_header("colours.png", 25, "\x05");
    // A PNG with one bit of its image data flipped, so that its CRC fails.
    write_png(File("crc.png"));
    size_t data = read_file(File("crc.png")).find("IDAT") + 6;
    patch_file(File("crc.png"), data, std::string(1, char(read_file(File("crc.png"))[data] ^ 1)));
    write_file(File("broken.spool"), "Spol" + std::string(40, '\x07'));
    fs::create_directory(File("folder"));
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        const char* message;
    };
    const Case cases[] = {
        {"no supported type", {"print", "desk", "picture.gif"}, "not a PDF"},
        {"a missing file", {"print", "desk", "missing.pdf"}, "missing.pdf: No such file"},
        {"an endless file of no document's kind",
         {"print", "desk", "/dev/zero"},
         "/dev/zero: not a PDF, PNG or JPEG image"},
        {"a directory", {"print", "desk", "folder"}, "folder: is a directory"},
        {"a damaged PDF", {"print", "desk", "broken.pdf"}, "broken.pdf: not a readable PDF"},
        {"an empty file", {"print", "desk", "empty.txt"}, "empty.txt: the file is empty"},
        {"a damaged PNG", {"print", "desk", "broken.png"}, "broken.png: a damaged PNG"},
        {"a PNG too large",
         {"print", "desk", "huge.png"},
         "huge.png: the image is too large to print (2130706432 x 2130706432 pixels; at most "
         "32767 pixels a side and 67108864 in all)"},
        {"a damaged JPEG", {"print", "desk", "broken.jpg"}, "broken.jpg: a damaged JPEG"},
        {"a JPEG cut short",
         {"print", "desk", "cut.jpg"},
         "cut.jpg: a damaged JPEG image: Premature end"},
        {"a JPEG that claims more than it holds",
         {"print", "desk", "claims.jpg"},
         "claims 16000 x 16000 pixels, more than its"},
        {"a PDF page of 90 x 90 inches",
         {"print", "desk", "poster.pdf"},
         "page 1 of the PDF, 90.0 x 90.0 inches, is too large to print at 360 dpi"},
        {"a PNG that claims more than it holds",
         {"print", "desk", "claims.png"},
         "claims.png: a damaged PNG image: its header claims 8000 x 8000 pixels, more than its"},
        {"a PNG of no pixel format",
         {"print", "desk", "colours.png"},
         "colours.png: a damaged PNG image: its header names no pixel format"},
        {"a PNG with a CRC error", {"print", "desk", "crc.png"}, "a CRC error in its IDAT chunk"},
        {"a damaged spool file", {"print", "desk", "broken.spool"}, "a damaged spool file"},
        {"a good file after a bad one", {"print", "desk", "picture.gif", "ramp.png"}, "not a PDF"},
        {"a printer that does not exist",
         {"print", "attic", "picture.gif"},
         "there is no printer called \"attic\""},
        {"a printer name that is a path",
         {"print", "../desk", "picture.gif"},
         "a printer name cannot hold a '/'"},
        {"negative copies", {"print", "desk", "ramp.png", "--copies", "-1"}, "copies"},
        {"no copies", {"print", "desk", "ramp.png", "--copies", "0"}, "range 1 to 9999"},
        {"too many copies", {"print", "desk", "ramp.png", "-n", "10000"}, "range 1 to 9999"},
        {"a spool file of no copies",
         {"spool", "ramp.png", "-o", "none.spool", "--copies", "0"},
         "range 1 to 9999"},
    };
    write_png(File("ramp.png"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Result result = Run(c.arguments);
        EXPECT_NE(result.exitCode, 0);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_EQ(count_lines(result.err), 1u) << result.err;
        EXPECT_FALSE(fs::exists(File("out.bj")));
    }
    // No spool file is left behind in the printer's directory either.
    for (const auto& entry : fs::directory_iterator(PrinterPath("desk")))
        EXPECT_EQ(entry.path().filename().string().rfind("job-", 0), std::string::npos);
}

// A spool file of these pages, its settings holding "copies" unless it is absent.
void write_spool(const fs::path& path, std::optional<int32> copies,
                 const std::vector<const BPicture*>& pages)
{
    // Writes the header, then the pages with one picture each, then the page count. The fatal
    // assertions need a function that returns void; one that fails returns before the file is
    // written.
    BMessage settings;
    if (copies)
        settings.AddInt32("copies", *copies);
    BMallocIO io;
    BSpoolWriter writer(&io);
    ASSERT_EQ(writer.WriteHeader(settings), B_OK);
    for (const BPicture* page : pages) {
        ASSERT_EQ(writer.WritePictureCount(1), B_OK);
        ASSERT_EQ(writer.WritePicture({BPoint(0, 0), BRect(0, 0, 100, 100)}, *page), B_OK);
    }
    ASSERT_EQ(writer.WritePageCount(int32(pages.size())), B_OK);
    write_file(path, std::string(static_cast<const char*>(io.Buffer()), io.BufferLength()));
}

// The small picture with the code of its FillRect operation damaged by one bit, as read back:
// the picture format lets a reader skip the operation, so it reads.
std::unique_ptr<BPicture> picture_with_unknown_operation()
{
    BMallocIO io;
    // A function with a return value cannot use the fatal ASSERT macros, so these checks report
    // and carry on.
    EXPECT_EQ(SmallPicture()->Flatten(&io), B_OK);
    // The flattened bytes are changed in place in the memory of the BMallocIO, which spares a copy
    // and a second stream.
    auto* bytes = static_cast<uint8*>(const_cast<void*>(io.Buffer()));
    const uint32 kFillRect = 35;
    // From byte 12 on, each operation is a 4-byte code and a 4-byte size, both little-endian,
    // followed by that many bytes of data. An operation at 12 with 16 bytes of data puts the next
    // one at 12 + 8 + 16 = 36. The walk ends when no full 8 bytes are left.
    for (size_t at = 12; at + 8 <= io.BufferLength(); at += 8 + load_le32(bytes + at + 4)) {
        if (load_le32(bytes + at) == kFillRect)
            bytes[at + 1] ^= 1;
    }
    // Flatten left the position at the end of the data, where Unflatten would find nothing to
    // read.
    io.Seek(0, SEEK_SET);
    auto picture = std::make_unique<BPicture>();
    EXPECT_EQ(picture->Unflatten(&io), B_OK);
    // Also proves that the loop met a FillRect; without one the picture would be undamaged and the
    // tests built on it would prove nothing.
    EXPECT_TRUE(picture->HasUnknownOperations());
    return picture;
}

// The host refuses a spool file whose job values the driver would act on blindly: copies
// that would print until killed or print nothing, a job of no pages, a picture whose
// drawing the driver would silently drop. Nothing reaches the printer.
TEST_F(StippleCommandTest, SpoolFilesTheDriverWouldMisprintAreRefused)
{
    AddPrinter();
    const auto sound = SmallPicture();
    const auto damaged = picture_with_unknown_operation();
    // Sound in itself, but it draws the damaged picture, so the unknown operation can be found
    // only by looking into nested pictures. The cases hold plain pointers to these pictures, which
    // therefore have to outlive the loop.
    BPicture nesting;
    BView recorder(BRect(0, 0, 10, 10), "", 0, 0);
    recorder.BeginPicture(&nesting);
    recorder.DrawPicture(damaged.get(), BPoint(2, 2));
    recorder.EndPicture();

    struct Case {
        const char* name;
        std::optional<int32> copies;
        std::vector<const BPicture*> pages;
        const char* message; // null: the job prints
    };
    // 16711681 is 0xFF0001, the number 1 with all the bits of one higher byte flipped. The first
    // two cases must print, which shows that the refusals below them are not due to the way the
    // files are made.
    const Case cases[] = {
        {"copies absent", std::nullopt, {sound.get()}, nullptr},
        {"two copies", 2, {sound.get(), sound.get()}, nullptr},
        {"no copies", 0, {sound.get()}, "ask for 0 copies, and a job prints 1 to 9999"},
        {"negative copies", -1, {sound.get()}, "ask for -1 copies"},
        {"one byte of the copies flipped", 16711681, {sound.get()}, "ask for 16711681 copies"},
        {"the largest int32 of copies", 0x7fffffff, {sound.get()}, "ask for 2147483647 copies"},
        {"no pages", 1, {}, "nothing to print: the spool file holds no pages"},
        {"an unknown operation code",
         1,
         {sound.get(), damaged.get()},
         "page 2 holds a drawing operation of a code stipple does not know"},
        {"an unknown operation in a nested picture",
         1,
         {&nesting, sound.get()},
         "page 1 holds a drawing operation of a code stipple does not know"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_spool(File("job.spool"), c.copies, c.pages);
        // The cases that print leave this file behind, and a later refusal would seem to have
        // printed.
        fs::remove(File("out.bj"));
        Result result = Run({"print", "desk", "job.spool"});
        if (c.message == nullptr) {
            EXPECT_EQ(result.exitCode, 0) << result.err;
            EXPECT_TRUE(fs::exists(File("out.bj")));
            continue;
        }
        // Stricter than a mere failure: a crash or a signal would give another number.
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.err.find("job.spool: "), std::string::npos) << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_EQ(count_lines(result.err), 1u) << result.err;
        EXPECT_FALSE(fs::exists(File("out.bj")));
    }
}

// A photo of more pixels than a picture may take is decoded at a half, a quarter or an
// eighth of its size.
TEST_F(StippleCommandTest, AJpegLargerThanThePictureBudgetPrintsReduced)
{
    // 8200 x 8200 are 67,240,000 pixels, about 200 MB if they were decoded at full size with three
    // bytes each.
    write_jpeg(File("large.jpg"), 8200, 8200);
    Result previewed = Run({"preview", "large.jpg", "-o", "large.png"});
    ASSERT_EQ(previewed.exitCode, 0) << previewed.err;
    Dots dots = read_dots(File("large.png"));
    // The ramps cover the whole image, so a result that is blank or mostly missing falls below a
    // quarter of black. An unreadable PNG fails too, since 0 is not greater than 0.
    EXPECT_GT(dots.Count(), size_t(dots.width) * size_t(dots.height) / 4);
}

// No printer is added beforehand, so a "desk" directory can exist only if a failed add-printer
// left it there.
TEST_F(StippleCommandTest, AddPrinterThatFailsLeavesNoPrinterBehind)
{
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        const char* message;
    };
    // Covers the model, each kind of address and the name. Several of these can be judged only
    // after the arguments have been parsed, which is where a half-made printer could be left.
    const Case cases[] = {
        {"an unknown model",
         {"add-printer", "desk", "--model", "BJC-9999"},
         "there is no printer model \"BJC-9999\"; the models are: "},
        {"no model on the headless display",
         {"add-printer", "desk"},
         "choose the printer's model with --model; the models are: "},
        {"a file address in no directory",
         {"add-printer", "desk", "--model", "BJC-600", "--address", "nowhere/out.bj"},
         "there is no directory"},
        {"a device outside /dev",
         {"add-printer", "desk", "--model", "BJC-600", "--transport", "Device", "--address",
          "/etc/passwd"},
         "a device address is a path under /dev"},
        {"a network address with a bad port",
         {"add-printer", "desk", "--model", "BJC-600", "--transport", "Network", "--address",
          "printer:99999"},
         "a network address is"},
        {"a network printer without an address",
         {"add-printer", "desk", "--model", "BJC-600", "--transport", "Network"},
         "needs an address"},
        {"a name that is a path",
         {"add-printer", "..", "--model", "BJC-600"},
         "a printer cannot be called \"..\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Result result = Run(c.arguments);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_FALSE(fs::exists(PrinterPath("desk")));
    }
    // The known models are listed, the BJC ones among them.
    Result unknown = Run({"add-printer", "desk", "--model", "BJC-9999"});
    EXPECT_NE(unknown.err.find("BJC-600"), std::string::npos) << unknown.err;
}

TEST_F(StippleCommandTest, ManagesPrintersAndTheirSettings)
{
    AddPrinter("desk");
    // A model in another case is the model of that name, stored as the model list spells it.
    Result network = Run({"add-printer", "office", "--model", "bjc-4300", "--transport", "Network",
                          "--address", "printer.local:9100"});
    ASSERT_EQ(network.exitCode, 0) << network.err;
    Result again = Run({"add-printer", "desk", "--model", "BJC-600"});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_NE(again.err.find("exists already"), std::string::npos);

    Result listed = Run({"printers"});
    ASSERT_EQ(listed.exitCode, 0);
    EXPECT_EQ(listed.out, "NAME    MODEL     TRANSPORT  ADDRESS\n"
                          "desk    BJC-600   File       " +
                              File("out.bj").string() +
                              "\n"
                              "office  BJC-4300  Network    printer.local:9100\n");
    EXPECT_EQ(fs::status(PrinterPath("desk")).permissions(), fs::perms::owner_all);

    // Cancelled setup stores nothing; OK stores the driver's settings.
    EXPECT_EQ(Run({"page-setup", "desk", "--answer", "cancel"}).exitCode, 1);
    EXPECT_FALSE(fs::exists(PrinterPath("desk") / "page_settings"));
    EXPECT_EQ(Run({"page-setup", "desk", "--answer", "ok"}).exitCode, 0);
    EXPECT_EQ(Run({"job-setup", "desk"}).exitCode, 0);
    EXPECT_TRUE(fs::exists(PrinterPath("desk") / "page_settings"));
    EXPECT_TRUE(fs::exists(PrinterPath("desk") / "job_settings"));

    EXPECT_EQ(Run({"remove-printer", "desk"}).exitCode, 0);
    EXPECT_FALSE(fs::exists(PrinterPath("desk")));
    Result gone = Run({"remove-printer", "desk"});
    EXPECT_EQ(gone.exitCode, 1);
    EXPECT_NE(gone.err.find("there is no printer called \"desk\""), std::string::npos);
    EXPECT_EQ(Run({"printers"}).out, "NAME    MODEL     TRANSPORT  ADDRESS\n"
                                     "office  BJC-4300  Network    printer.local:9100\n");
}

// The message's own flattened form, so a test can put a well-formed file with wrong contents in
// place of the stored settings. The buffer is sized first, as Flatten writes into memory it is
// given.
std::string flattened(const BMessage& message)
{
    std::string bytes(size_t(message.FlattenedSize()), '\0');
    message.Flatten(bytes.data(), ssize_t(bytes.size()));
    return bytes;
}

// Damaged stored settings stop the job with a line that names the file and how to mend it,
// and never block; page setup then stores them anew.
TEST_F(StippleCommandTest, DamagedSettingsAreAnErrorThatSaysHowToResetThem)
{
    AddPrinter();
    write_file(File("notes.txt"), "text\n");
    // The field is stored as an int32 while an int64 is expected, so the file parses and just its
    // contents are wrong.
    BMessage wrongType;
    wrongType.AddInt32("xres", 360);
    BMessage notANumber;
    notANumber.AddRect("paper_rect", BRect(0, 0, NAN, 792));
    struct Case {
        const char* name;
        const char* file;
        // Gets the path of the settings file that setup has just stored, and may alter it or put
        // something else in its place.
        std::function<void(const fs::path&)> damage;
        const char* problem;
    };
    // The growth of 50 << 20 is 52,428,800 bytes, whose first digits the expected message quotes.
    // The two lambdas that write prepared messages capture them by reference, which holds because
    // the messages live as long as the test.
    const Case cases[] = {
        {"cut short", "page_settings",
         [](const fs::path& path) { fs::resize_file(path, fs::file_size(path) / 2); },
         "it is cut short, or holds no settings"},
        {"garbage", "job_settings", [](const fs::path& path) { write_file(path, "garbage"); },
         "it is cut short, or holds no settings"},
        {"a field of the wrong type", "page_settings",
         [&](const fs::path& path) { write_file(path, flattened(wrongType)); },
         "\"xres\" is not of type int64"},
        {"a rectangle of NaN", "page_settings",
         [&](const fs::path& path) { write_file(path, flattened(notANumber)); },
         "\"paper_rect\" is no rectangle of any size"},
        {"bytes after the settings", "job_settings",
         [](const fs::path& path) { write_file(path, read_file(path) + "x"); },
         "it holds extra bytes after the settings"},
        {"50 MB more", "job_settings",
         [](const fs::path& path) { fs::resize_file(path, fs::file_size(path) + (50 << 20)); },
         "it is larger than any settings (52428"},
        {"a directory", "page_settings",
         [](const fs::path& path) {
             fs::remove(path);
             fs::create_directory(path);
         },
         "it is a directory"},
        {"a link to /dev/zero", "job_settings",
         [](const fs::path& path) {
             fs::remove(path);
             // Reading this to the end would never finish, so the kind of file has to be checked
             // before its contents.
             fs::create_symlink("/dev/zero", path);
         },
         "it is not a regular file"},
        {"a FIFO", "page_settings",
         [](const fs::path& path) {
             fs::remove(path);
             // Opening a FIFO for reading normally waits for a writer, and none comes here; a
             // print that just opened the file would hang the test.
             mkfifo(path.c_str(), 0600);
         },
         "it is not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both files are stored anew for each case, so the one to be damaged exists and the other
        // one is sound.
        ASSERT_EQ(Run({"page-setup", "desk"}).exitCode, 0);
        ASSERT_EQ(Run({"job-setup", "desk"}).exitCode, 0);
        fs::path path = PrinterPath("desk") / c.file;
        c.damage(path);
        Result printed = Run({"print", "desk", "notes.txt"});
        EXPECT_EQ(printed.exitCode, 1);
        // The kind appears in the message and also in the name of the command that stores such
        // settings, page-setup or job-setup.
        std::string kind = std::string(c.file) == "page_settings" ? "page" : "job";
        std::string named = "stipple: the " + kind +
                            " settings of \"desk\" are damaged: " + path.string() + ": " +
                            c.problem;
        std::string mend =
            "; remove the file, or store new ones with \"stipple " + kind + "-setup desk\"\n";
        // The start and the end are compared separately, since some problems go on with details,
        // such as the size of the file, that the case does not spell out.
        EXPECT_EQ(printed.err.rfind(named, 0), 0u) << printed.err;
        EXPECT_TRUE(printed.err.ends_with(mend)) << printed.err;
        EXPECT_EQ(count_lines(printed.err), 1u);
        EXPECT_FALSE(fs::exists(File("out.bj")));
        // Storing works by renaming a new file over the old one, and a file cannot be renamed over
        // a directory; there, removing it is the way out.
        if (!fs::is_directory(path)) {
            EXPECT_EQ(Run({kind + "-setup", "desk"}).exitCode, 0);
            EXPECT_EQ(Run({"print", "desk", "notes.txt"}).exitCode, 0);
        }
        // Takes away whatever the case made, a directory included; of a symbolic link only the
        // link goes, not its target.
        fs::remove_all(path);
        fs::remove(File("out.bj"));
    }
}

// Settings that cannot be read may well be sound: the error says why, and not to remove them.
TEST_F(StippleCommandTest, UnreadableSettingsAreAnErrorThatKeepsThem)
{
    AddPrinter();
    write_file(File("notes.txt"), "text\n");
    ASSERT_EQ(Run({"job-setup", "desk"}).exitCode, 0);
    const fs::path path = PrinterPath("desk") / "job_settings";
    const std::string stored = read_file(path);
    fs::permissions(path, fs::perms::none);
    // Root reads any file; without its power to override file permissions it reads as others.
    if (geteuid() == 0)
        fLauncher = {"/usr/bin/setpriv", "--bounding-set", "-dac_override,-dac_read_search"};
    Result printed = Run({"print", "desk", "notes.txt"});
    fLauncher.clear();
    EXPECT_EQ(printed.exitCode, 1);
    EXPECT_EQ(printed.err,
              "stipple: the job settings of \"desk\" cannot be read: " + path.string() +
                  ": Permission denied; give the user who prints read access to "
                  "the file\n");
    EXPECT_FALSE(fs::exists(File("out.bj")));
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(read_file(path), stored);
}

TEST_F(StippleCommandTest, AFailedJobGivesTheDriversReason)
{
    // add-printer refuses an address in a missing directory, so the directory must exist until the
    // printer is made. It is removed afterwards to make the transport fail when the job opens its
    // file.
    fs::create_directory(File("gone"));
    Result added = Run({"add-printer", "desk", "--model", "BJC-600", "--address", "gone/out.bj"});
    ASSERT_EQ(added.exitCode, 0) << added.err;
    fs::remove(File("gone"));
    write_file(File("notes.txt"), "text\n");

    Result noTransport = Run({"print", "desk", "notes.txt"});
    EXPECT_EQ(noTransport.exitCode, 1);
    EXPECT_EQ(noTransport.err, "stipple: notes.txt: printing on \"desk\" failed: File transport: " +
                                   File("gone/out.bj").string() +
                                   ": cannot open: No such file or directory; Uh oh!: Couldn't "
                                   "open transport.\n");
}

// The driver takes a job for any printer and prints only for a BJC model: a printer of any
// other model is refused before a job, and a BJ-130e is not made at all.
TEST_F(StippleCommandTest, PrintersWhoseModelCannotPrintAreRefused)
{
    // The refusal comes while the printer is being made, so its directory must not exist
    // afterwards.
    Result old = Run({"add-printer", "old", "--model", "BJ-130e"});
    EXPECT_EQ(old.exitCode, 1);
    EXPECT_EQ(old.err, "stipple: the printer model \"BJ-130e\" of \"old\" is of the class "
                       "\"bj130e\", which prints no raster graphics, and stipple prints nothing "
                       "else; choose a BJC model\n");
    EXPECT_FALSE(fs::exists(PrinterPath("old")));

    AddPrinter();
    write_file(File("notes.txt"), "text\n");
    const std::string models = STIPPLE_BUILD_DIR "/lib/stipple/etc/bubblejet";
    struct Case {
        const char* name;
        std::optional<std::string> model;
        std::string problem;
    };
    // These models are written straight into the printer's attribute, because add-printer would
    // turn down an unknown model or one without raster graphics. A missing attribute and an empty
    // one are separate cases with the same message.
    const Case cases[] = {
        {"no model", std::nullopt, "\"desk\" has no printer model"},
        {"an empty model", "", "\"desk\" has no printer model"},
        {"an unknown model", "BJC-9999",
         "the printer model \"BJC-9999\" of \"desk\" is not installed: " + models +
             " has no file of that name"},
        {"a path for a model", "../bubblejet/BJC-600",
         "the printer model of \"desk\" is damaged: \"../bubblejet/BJC-600\" is not the name of "
         "a model file"},
        {"a model that prints no raster", "BJ-130e",
         "the printer model \"BJ-130e\" of \"desk\" is of the class \"bj130e\", which prints "
         "no raster graphics, and stipple prints nothing else"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BNode printer(PrinterPath("desk").c_str());
        // Removed in every round, so the case without a model really has none and the others do
        // not keep part of a longer old value.
        printer.RemoveAttr("printer_model");
        if (c.model)
            printer.WriteAttr("printer_model", B_STRING_TYPE, 0, c.model->data(), c.model->size());
        // Both commands must refuse in the same words; only print takes a document.
        for (const char* command : {"print", "testpage"}) {
            std::vector<std::string> arguments = {command, "desk"};
            if (std::string(command) == "print")
                arguments.push_back("notes.txt");
            Result refused = Run(arguments);
            EXPECT_EQ(refused.exitCode, 1);
            EXPECT_EQ(refused.err, "stipple: " + c.problem +
                                       "; make the printer anew with \"stipple remove-printer "
                                       "desk\" and \"stipple add-printer desk --model MODEL\"\n");
            EXPECT_FALSE(fs::exists(File("out.bj")));
        }
    }
}

// A port that takes the job's bytes only in part fails the print, with the transport's cause,
// whether the job is shorter than the transport's buffer or not; a pipe's reader that goes
// away is such a failure too, not a SIGPIPE.
TEST_F(StippleCommandTest, APortThatLosesBytesFailsThePrint)
{
    // Short enough that the case of a stalled reader ends quickly. It holds for all the cases
    // here, as the variable goes to each command started from now on.
    fEnvironment.push_back("STIPPLE_TRANSPORT_TIMEOUT=0.3");
    std::string pages;
    for (int line = 0; line < 60; line++)
        pages += "line " + std::to_string(line) + " of a job longer than the pipe holds\n";
    write_file(File("short.txt"), "text\n");
    write_file(File("long.txt"), pages);
    fs::path fifo = File("port");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Says what the other end of the FIFO does: there is none, it is held open but not read, or it
    // reads once and closes.
    enum class Reader { kNone, kStops, kLeaves };
    struct Case {
        const char* transport;
        std::string address;
        const char* document;
        Reader reader;
        std::string reported;
    };
    const Case cases[] = {
        {"File", "/dev/full", "short.txt", Reader::kNone, "cannot write: No space left on device"},
        {"Device", "/dev/full", "long.txt", Reader::kNone, "cannot write: No space left on device"},
        {"File", fifo, "long.txt", Reader::kStops,
         "timed out: the printer took no data for 0.3 s (STIPPLE_TRANSPORT_TIMEOUT sets how long "
         "to wait)"},
        {"File", fifo, "long.txt", Reader::kLeaves, "cannot write: Broken pipe"},
    };
    for (const Case& c : cases) {
        std::string name = std::string(c.transport) + " " + c.address + " " + c.document;
        Result added = Run({"add-printer", "port", "--model", "BJC-600", "--transport", c.transport,
                            "--address", c.address});
        ASSERT_EQ(added.exitCode, 0) << added.err;
        int reader = -1;
        std::thread leaving;
        // A non-blocking open for reading succeeds without a writer. It has to happen before the
        // print starts, so that the command finds a reader on the FIFO.
        if (c.reader != Reader::kNone)
            reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (c.reader == Reader::kLeaves) {
            // Runs beside the print, since Run blocks this thread until the command has ended.
            leaving = std::thread([reader] {
                char buffer[1000];
                pollfd data = {reader, POLLIN, 0};
                // Waits up to 10 s for the job's first bytes, so that the reader leaves in the
                // middle of the job. After that it closes in any case, and the join below cannot
                // wait forever.
                if (poll(&data, 1, 10000) > 0)
                    read(reader, buffer, sizeof(buffer));
                close(reader);
            });
        }
        Result printed = Run({"print", "port", c.document});
        // The thread closes the descriptor in its case, so this side must close it only in the
        // other one. The join also comes before the checks, because destroying a thread that is
        // still joinable ends the program.
        if (leaving.joinable())
            leaving.join();
        else if (reader >= 0)
            close(reader);
        EXPECT_EQ(printed.exitCode, 1) << name << ": " << printed.err;
        EXPECT_EQ(printed.err, "stipple: " + std::string(c.document) +
                                   ": printing on \"port\" failed: " + c.transport +
                                   " transport: " + c.address + ": " + c.reported + "\n")
            << name;
        // The next case makes a printer of the same name with another transport or address, which
        // would be refused while this one exists.
        ASSERT_EQ(Run({"remove-printer", "port"}).exitCode, 0);
    }
}

TEST_F(StippleCommandTest, PrintsTheTestPage)
{
    AddPrinter();
    Result printed = Run({"testpage", "desk"});
    ASSERT_EQ(printed.exitCode, 0) << printed.err;
    Result decoded = Run({"decode", "out.bj", "-o", "testpage.png"});
    ASSERT_EQ(decoded.exitCode, 0) << decoded.err;
    // A letter page at 360 dpi, less the rows the driver leaves out.
    Dots page = read_dots(File("testpage.png"));
    EXPECT_EQ(page.height, 3959);
    EXPECT_GT(page.Count(), size_t(page.width) * size_t(page.height) / 20);
    // The monochrome page's bytes are pinned: its size and CRC-32 as Debian 12's fonts and
    // cairo draw it. Asking for monochrome prints the same bytes.
    const std::string stream = read_file(File("out.bj"));
    EXPECT_EQ(stream.size(), 473465u);
    EXPECT_EQ(crc32(0, reinterpret_cast<const Bytef*>(stream.data()), uInt(stream.size())),
              0xb27f63adu);
    ASSERT_EQ(Run({"testpage", "desk", "--color-mode", "monochrome"}).exitCode, 0);
    EXPECT_EQ(read_file(File("out.bj")), stream);
}

// The commands of a stream's listing before its first paper advance: how the printer is
// set up for the job, without the page.
std::string setup_commands(const std::string& listing)
{
    return listing.substr(0, listing.find("ESC ( e"));
}

// The test page takes print's choices, checked as print checks them: each sets the printer
// up as print's same choices do and prints the page with the inks they say; a choice that
// changes nothing keeps the default bytes, and a refused one prints nothing.
TEST_F(StippleCommandTest, TheTestPageTakesPrintsChoices)
{
    write_pdf(File("square.pdf"));
    const auto add = [&](const char* name, const char* model) {
        Result added = Run(
            {"add-printer", name, "--model", model, "--transport", "File", "--address", "out.bj"});
        ASSERT_EQ(added.exitCode, 0) << added.err;
    };
    add("cmyk", "BJC-4300");
    add("cmy", "BJC-210");
    add("tanks", "BJC-600");
    const auto listing = [&](std::vector<std::string> command,
                             const std::vector<std::string>& options) {
        command.insert(command.end(), options.begin(), options.end());
        fs::remove(File("out.bj"));
        Result printed = Run(command);
        EXPECT_EQ(printed.exitCode, 0) << printed.err;
        return Run({"decode", "--list", "out.bj"}).out;
    };
    struct Case {
        const char* printer;
        std::vector<std::string> options;
        const char* page; // what decode tells of the test page
    } cases[] = {
        {"cmyk", {"--resolution", "180"}, "at 180 x 180 dpi, [0-9]+ raster lines\n"},
        {"cmyk", {"--resolution", "720x360"}, "at 720 x 360 dpi, [0-9]+ raster lines\n"},
        {"cmyk", {"--quality", "draft"}, "at 180 x 180 dpi, [0-9]+ raster lines\n"},
        {"cmyk",
         {"--quality", "high", "--media-type", "coated"},
         "at 720 x 360 dpi, [0-9]+ raster lines\n"},
        {"cmyk", {"--media-type", "transparency"}, "at 360 x 360 dpi, [0-9]+ raster lines\n"},
        {"cmyk", {"--cartridge", "black"}, "at 360 x 360 dpi, [0-9]+ raster lines\n"},
        {"cmy", {"--cartridge", "color"}, "0 raster lines of black, ([1-9][0-9]*) of C, \\1 of M"},
        {"cmy",
         {"--cartridge", "color", "--color-mode", "color"},
         "0 raster lines of black, [1-9][0-9]* of C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.printer) + " " + c.options[0] + " " + c.options[1]);
        const std::string printed = listing({"print", c.printer, "square.pdf"}, c.options);
        const std::string testPage = listing({"testpage", c.printer}, c.options);
        EXPECT_EQ(setup_commands(testPage), setup_commands(printed));
        Result decoded = Run({"decode", "out.bj"});
        EXPECT_TRUE(std::regex_search(decoded.out, std::regex(c.page))) << decoded.out;
    }
    ASSERT_EQ(Run({"testpage", "cmyk"}).exitCode, 0);
    const std::string byDefault = read_file(File("out.bj"));
    ASSERT_EQ(Run({"testpage", "cmyk", "--cartridge", "black"}).exitCode, 0);
    EXPECT_EQ(read_file(File("out.bj")), byDefault);

    const struct {
        std::vector<std::string> arguments;
        const char* error;
    } refused[] = {
        {{"testpage", "tanks", "--resolution", "720x360"},
         "the BJC-600 does not print at 720x360 dpi; the resolutions are: 180, 360"},
        {{"testpage", "cmyk", "--media-type", "glossy"},
         "the media types are: plain, coated, transparency"},
        {{"testpage", "cmyk", "--quality", "best"}, "the qualities are: normal, draft, high"},
        {{"testpage", "cmyk", "--cartridge", "black", "--color-mode", "color"},
         "the BJC-4300's black cartridge prints no colour"},
        {{"testpage", "tanks", "--cartridge", "black"}, "the BJC-600 takes no choice of cartridge"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.arguments[1] + " " + r.arguments[2]);
        fs::remove(File("out.bj"));
        Result result = Run(r.arguments);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.err.find(r.error), std::string::npos) << result.err;
        EXPECT_FALSE(fs::exists(File("out.bj")));
    }
}

enum Plane { kK, kC, kM, kY };
using PlaneDots = std::array<size_t, 4>;

// The dots of each plane (K, C, M, Y) inside each of the test page's colour patches, its
// edge left out, as the decoder reads them from a stream printed at 360 dpi on the sheet
// the test page was laid out for.
std::vector<PlaneDots> patch_dots(const std::string& stream, size_t* patchArea)
{
    CollectedStream collected;
    const auto* bytes = reinterpret_cast<const uint8*>(stream.data());
    CommandStreamDecoder decoder(std::span<const uint8>(bytes, stream.size()), &collected);
    std::vector<PlaneDots> dots;
    if (decoder.Decode() != B_OK || collected.pages.size() != 1)
        return dots;
    const DecodedPage& page = collected.pages[0];
    auto has_dot = [](const std::vector<uint8>& row, int32 x) {
        return size_t(x / 8) < row.size() && (row[size_t(x / 8)] & (0x80 >> (x % 8))) != 0;
    };
    for (const TestPageDocument::ColourPatch& patch : TestPageDocument::ColourPatches({})) {
        const BRect inside = patch.frame.InsetByCopy(2, 2);
        const int32 left = int32(inside.left * 5), right = int32(inside.right * 5);
        const int32 top = int32(inside.top * 5), bottom = int32(inside.bottom * 5);
        *patchArea = size_t(right - left) * size_t(bottom - top);
        PlaneDots counts = {};
        for (int32 y = top; y < bottom; y++) {
            const std::vector<uint8> rows[4] = {page.Row(y), page.ColourRow(0, y),
                                                page.ColourRow(1, y), page.ColourRow(2, y)};
            for (int p = 0; p < 4; p++)
                for (int32 x = left; x < right; x++)
                    counts[size_t(p)] += has_dot(rows[p], x);
        }
        dots.push_back(counts);
    }
    return dots;
}

// The test page printed in colour, decoded plane by plane: each patch takes the inks it
// should and no others, the grays are neutral and darken along the ramp, white stays white.
TEST_F(StippleCommandTest, PrintsTheTestPagesColourPatchesWithTheirInks)
{
    const std::vector<Plane> composite = {kC, kM, kY};
    struct Case {
        const char* model;
        std::vector<Plane> grays; // the inks of black and the grays
    } cases[] = {{"BJC-4300", {kK}}, {"BJC-210", composite}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        fs::remove_all(PrinterPath("desk"));
        Result added = Run({"add-printer", "desk", "--model", c.model, "--transport", "File",
                            "--address", "out.bj"});
        ASSERT_EQ(added.exitCode, 0) << added.err;
        Result printed = Run({"testpage", "desk", "--color-mode", "color"});
        ASSERT_EQ(printed.exitCode, 0) << printed.err;
        size_t area = 0;
        const std::vector<PlaneDots> dots = patch_dots(read_file(File("out.bj")), &area);
        ASSERT_EQ(dots.size(), 11u);
        const std::vector<std::vector<Plane>> inks = {
            {kC}, {kM}, {kY}, {kM, kY}, {kC, kY}, {kC, kM}, c.grays, c.grays, c.grays, c.grays, {},
        };
        const std::vector<TestPageDocument::ColourPatch> patches =
            TestPageDocument::ColourPatches({});
        for (size_t i = 0; i < dots.size(); i++) {
            for (int p = 0; p < 4; p++) {
                const bool inked = std::count(inks[i].begin(), inks[i].end(), Plane(p)) > 0;
                EXPECT_EQ(dots[i][size_t(p)] > 0, inked) << patches[i].name << " plane " << p;
                // The primaries and secondaries are solid.
                if (inked && i < 6) {
                    EXPECT_EQ(dots[i][size_t(p)], area) << patches[i].name << " plane " << p;
                }
            }
        }
        const Plane gray = c.grays.front();
        for (size_t i = 6; i < 9; i++)
            EXPECT_GT(dots[i][gray], dots[i + 1][gray]) << patches[i].name;
        for (size_t i = 6; i < 10; i++) {
            for (Plane p : c.grays)
                EXPECT_NEAR(double(dots[i][p]), double(dots[i][gray]), double(area) / 25)
                    << patches[i].name;
        }
    }
}

TEST_F(StippleCommandTest, CopiesAndStandardInput)
{
    AddPrinter();
    // A lone "-" as the document means standard input, which Run supplies from a file.
    Result printed = Run({"print", "desk", "-", "--copies", "2"}, "from standard input\n");
    ASSERT_EQ(printed.exitCode, 0) << printed.err;
    Result decoded = Run({"decode", "out.bj"});
    EXPECT_EQ(decoded.exitCode, 0) << decoded.err;
    // decode prints one line for each page, so two copies of a one-page text give two.
    EXPECT_EQ(count_lines(decoded.out), 2u) << decoded.out;
}

// A PDF in a file is read from the file as its pages need it; one on standard input is
// copied to a temporary file first, whether standard input is a file or a pipe. All print
// the same bytes.
TEST_F(StippleCommandTest, APdfPrintsAlikeFromItsFileAndFromStandardInput)
{
    AddPrinter();
    write_pdf(File("doc.pdf"));
    Result fromFile = Run({"print", "desk", "doc.pdf"});
    ASSERT_EQ(fromFile.exitCode, 0) << fromFile.err;
    // The output from the plain file is the reference that both ways through standard input have
    // to match byte for byte.
    const std::string printed = read_file(File("out.bj"));
    // Keeps the later comparisons from passing on empty output.
    EXPECT_GT(printed.size(), 1000u);
    const std::string pdf = read_file(File("doc.pdf"));
    for (bool piped : {false, true}) {
        SCOPED_TRACE(piped ? "a pipe" : "a file");
        fs::remove(File("out.bj"));
        Result fromInput =
            piped ? RunPiped({"print", "desk", "-"}, pdf) : Run({"print", "desk", "-"}, pdf);
        ASSERT_EQ(fromInput.exitCode, 0) << fromInput.err;
        EXPECT_EQ(read_file(File("out.bj")), printed);
    }
    // Set only after the runs that need a working temporary directory, since it applies to each
    // command started later in the test.
    fEnvironment.push_back("TMPDIR=" + File("missing").string());
    Result noRoom = RunPiped({"print", "desk", "-"}, pdf);
    EXPECT_EQ(noRoom.exitCode, 1);
    EXPECT_NE(noRoom.err.find("standard input: cannot make a temporary file in " +
                              File("missing").string() + ": No such file"),
              std::string::npos)
        << noRoom.err;
}

// Pages of gray noise, four inches square, which spool to megabytes each.
void write_noise_pdf(const fs::path& path, int pages)
{
    cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), 288, 288);
    cairo_t* cr = cairo_create(surface);
    // A fixed start value makes the same noise on every run. It carries on from page to page, so
    // the pages differ from one another.
    uint32_t seed = 12345;
    for (int page = 0; page < pages; page++) {
        cairo_surface_t* noise = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 720, 720);
        auto* pixels = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(noise));
        // Treats the image as one run of 720 x 720 pixels, which holds because 32-bit rows need no
        // padding in cairo.
        for (size_t i = 0; i < 720u * 720u; i++) {
            // A linear congruential generator; the product wraps modulo 2 to the 32nd, which is
            // well defined for unsigned numbers.
            seed = seed * 1103515245u + 12345u;
            // Takes bits 16 to 23, as the lowest bits of such a generator repeat after few steps.
            // The factor copies the byte into red, green and blue: 0x7F becomes 0x7F7F7F.
            pixels[i] = (seed >> 16 & 0xFF) * 0x010101u;
        }
        // The pixels were written behind cairo's back, and it must be told before it uses the
        // surface again.
        cairo_surface_mark_dirty(noise);
        cairo_save(cr);
        // 720 pixels times 0.4 are the 288 points of the page. The save and restore around it keep
        // the scale from multiplying up, as the second page would otherwise be drawn at 0.16.
        cairo_scale(cr, 0.4, 0.4);
        cairo_set_source_surface(cr, noise, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_surface_destroy(noise);
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

// A picture record's header and placement, ahead of the flattened picture.
constexpr size_t kPictureRecordFields = 48 + 24;

// Where each picture record of a spool file starts, found by the records' own sizes.
std::vector<size_t> picture_records(const std::string& spool)
{
    // Reads the 4 bytes at an offset as a little-endian number; the callers check first that they
    // lie within the file, except for the header field at 12.
    auto at_offset = [&](size_t at) { return load_le32(spool.data() + at); };
    std::vector<size_t> records;
    // The header holds at byte 12 the offset of the first page. A page is a 4-byte count of
    // pictures followed by their records, and the next page begins where the last record ends.
    for (size_t at = at_offset(12); at + 4 <= spool.size();) {
        const uint32 count = at_offset(at);
        at += 4;
        for (uint32 i = 0; i < count && at + 8 <= spool.size(); i++) {
            records.push_back(at);
            // The number 4 bytes into a record is the size of its flattened picture. With 72 bytes
            // of fields ahead of it, a record at 100 with a picture of 1000 bytes is followed by
            // the next at 1172.
            at += kPictureRecordFields + at_offset(at + 4);
        }
    }
    return records;
}

void StippleCommandTest::PrintAndSpoolNoise(int pages, std::string* printed, std::string* spool)
{
    // Expects the caller to have added "desk". It leaves noise.spool and the printed out.bj in the
    // test's directory, where the callers use or remove them.
    write_noise_pdf(File("noise.pdf"), pages);
    Result fromPdf = Run({"print", "desk", "noise.pdf"});
    ASSERT_EQ(fromPdf.exitCode, 0) << fromPdf.err;
    *printed = read_file(File("out.bj"));
    Result spooled = Run({"spool", "noise.pdf", "-o", "noise.spool"});
    ASSERT_EQ(spooled.exitCode, 0) << spooled.err;
    *spool = read_file(File("noise.spool"));
}

// A spool file is read from its file, or copied from standard input to a temporary file,
// and checked page by page before the driver reads it again as it prints: it prints what
// its document prints, and one damaged in its last page prints nothing and says why.
TEST_F(StippleCommandTest, ASpoolFilePrintsAsItsDocumentAndNothingWhenDamaged)
{
    AddPrinter();
    constexpr int kPages = 5;
    std::string printed, spool;
    ASSERT_NO_FATAL_FAILURE(PrintAndSpoolNoise(kPages, &printed, &spool));
    // More than 1 MiB a page on average, so the spool file is well beyond what small buffers hold
    // and the cut of 4096 bytes below is tiny beside a page.
    ASSERT_GT(spool.size(), size_t(kPages) << 20);
    for (bool piped : {false, true}) {
        SCOPED_TRACE(piped ? "a pipe" : "a file");
        fs::remove(File("out.bj"));
        Result result =
            piped ? RunPiped({"print", "desk", "-"}, spool) : Run({"print", "desk", "noise.spool"});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(read_file(File("out.bj")), printed);
    }

    const std::vector<size_t> records = picture_records(spool);
    // One picture for each page, so the last record belongs to page 5, the page that the error has
    // to name.
    ASSERT_EQ(records.size(), size_t(kPages));
    std::string badPicture = spool;
    badPicture[records.back() + kPictureRecordFields] ^= 0x20; // the flattened picture's magic
    struct Case {
        const char* name;
        std::string bytes;
        bool piped;
    };
    const Case cases[] = {
        {"cut inside the last page", spool.substr(0, spool.size() - 4096), false},
        {"cut inside the last page, on standard input", spool.substr(0, spool.size() - 4096), true},
        {"a damaged picture on the last page", badPicture, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(File("damaged.spool"), c.bytes);
        fs::remove(File("out.bj"));
        Result result = c.piped ? RunPiped({"print", "desk", "-"}, c.bytes)
                                : Run({"print", "desk", "damaged.spool"});
        // Four pages are sound, yet not one of them may be printed: the check has to reach the end
        // before the printer gets its first byte.
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.err.find("a damaged spool file: page 5 cannot be read"), std::string::npos)
            << result.err;
        EXPECT_EQ(count_lines(result.err), 1u) << result.err;
        EXPECT_FALSE(fs::exists(File("out.bj")));
    }
}

// Pages are written as they are decoded: the first under the name of a single page until a
// second one comes. A page larger than the driver prints is refused before it is written,
// and a file that is no stream before it is read.
TEST_F(StippleCommandTest, DecodeWritesEachPageAsItComes)
{
    const std::string page(
        "\x1b(b\x01\x00\x01\r\x1b(A\x03\x00K\x00\x80\r\x1b(e\x02\x00\x00\x01\x0c", 24);
    // A page is 24 bytes. Its raster command announces 3 data bytes: the colour K, a 0 that means
    // one literal byte follows, and 0x80, whose top bit is the leftmost of 8 dots.
    write_file(File("two.bj"), page + page);
    Result two = Run({"decode", "two.bj", "-o", "two.png"});
    EXPECT_EQ(two.exitCode, 0) << two.err;
    EXPECT_EQ(two.out, "page 1: 8 x 1 dots, 1 raster lines, written to two-1.png\n"
                       "page 2: 8 x 1 dots, 1 raster lines, written to two-2.png\n");
    // The first page was written under this name and must have been renamed to two-1.png, not
    // copied, when the second came.
    EXPECT_FALSE(fs::exists(File("two.png")));
    EXPECT_EQ(read_dots(File("two-2.png")).Count(), 1u);

    // One line of 65,024 bytes, packed into 508 repeats of 128.
    std::string wide("\x1b(b\x01\x00\x01\r\x1b(A\xf9\x03K", 13);
    // The command's length bytes F9 03 are 1017, which is the colour byte and 508 pairs. Each pair
    // repeats 0xFF 257 - 0x81 = 128 times, and 508 times 128 bytes are 65,024, or 520,192 dots.
    for (int i = 0; i < 508; i++)
        wide += "\x81\xff";
    write_file(File("wide.bj"), page + wide + "\r\x0c");
    Result refused = Run({"decode", "wide.bj", "-o", "wide.png"});
    EXPECT_EQ(refused.exitCode, 1);
    // Offset 31 is where the raster command starts: the 24 bytes of the first page and 7 of the
    // compression command and carriage return.
    EXPECT_EQ(refused.err, "stipple: wide.bj: broken at offset 31: ESC ( A: a line of 520192 dots "
                           "is wider than any page the driver prints (32768 dots) (1 page "
                           "decoded before it)\n");
    // The refused page never counted as a second one, so the first keeps the plain name.
    EXPECT_TRUE(fs::exists(File("wide.png")));
    EXPECT_FALSE(fs::exists(File("wide-2.png")));

    // An endless file of another kind is refused by its first byte, not read whole.
    Result endless = Run({"decode", "/dev/zero"});
    EXPECT_EQ(endless.exitCode, 1);
    EXPECT_EQ(endless.err, "stipple: /dev/zero: not a Canon BJ command stream: its first byte "
                           "starts no command\n");
}

TEST_F(StippleCommandTest, DecodeKeepsThePagesBeforeABreak)
{
    // One page with a dot at its top left, then a raster line cut short.
    const std::string page(
        "\x1b(b\x01\x00\x01\r\x1b(A\x03\x00K\x00\x80\r\x1b(e\x02\x00\x00\x01\x0c", 24);
    // The command announces 9 data bytes but just the K and one more follow. It starts right
    // behind the 24 bytes of the whole page, which gives the offset in the message.
    write_file(File("cut.bj"), page + std::string("\x1b(A\x09\x00K\x00", 7));
    Result result = Run({"decode", "cut.bj", "-o", "cut.png"});
    EXPECT_EQ(result.exitCode, 1);
    // The break is an error even though a page was decoded; the message says how much was saved.
    EXPECT_EQ(result.err, "stipple: cut.bj: broken at offset 24: ESC ( A is cut short: it "
                          "announces 9 data bytes, 2 remain (1 page decoded before it)\n");
    Dots dots = read_dots(File("cut.png"));
    EXPECT_EQ(dots.width, 8);
    EXPECT_EQ(dots.height, 1);
    EXPECT_TRUE(dots.At(0, 0));
    EXPECT_EQ(dots.Count(), 1u);
}

} // namespace

// Polls until the condition holds, for at most 20 s.
bool wait_until(const std::function<bool()>& condition)
{
    // 10,000 rounds with a pause of 2 ms each. The condition is tried before the first pause, so
    // one that holds already costs no time.
    for (int i = 0; i < 10000; i++) {
        if (condition())
            return true;
        usleep(2000);
    }
    // One last try after the final pause, so that a change during it still counts.
    return condition();
}

// The reading end of a named pipe that a printer writes into: it reads nothing until told
// to, so that a job stays in the middle of its output for as long as a test needs.
class PipePrinter
{
public:
    explicit PipePrinter(const fs::path& path)
    {
        // The FIFO must exist before the job opens its address. With the reading end open here,
        // the job's opening does not have to wait for a reader.
        mkfifo(path.c_str(), 0600);
        fFd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    }
    ~PipePrinter()
    {
        // The thread has to be finished before its descriptor is closed and before the thread
        // object is destroyed.
        Stop();
        close(fFd);
    }

    // Whether a job has begun to write.
    bool HasData() const
    {
        pollfd data = {fFd, POLLIN, 0};
        // Looks without waiting and takes nothing out. A hang-up can also make poll return a
        // positive number, so the flag for readable data is tested as well.
        return poll(&data, 1, 0) > 0 && (data.revents & POLLIN) != 0;
    }
    // Reads everything from now on, through any number of jobs.
    void Resume()
    {
        // To be called once at most: assigning a new thread over a running one ends the program.
        fReader = std::thread([this] {
            char buffer[65536];
            while (!fStop) {
                ssize_t n = read(fFd, buffer, sizeof(buffer));
                // Zero means that no writer has the pipe open, as between two jobs, and -1 that
                // nothing is there just now. Neither is taken for the end, so the thread goes on
                // until it is told to stop.
                if (n > 0)
                    fReceived.append(buffer, size_t(n));
                else
                    usleep(2000);
            }
            // Picks up what arrived between the last read and the stop. It is complete only if the
            // writing commands have exited before Stop is called.
            for (ssize_t n; (n = read(fFd, buffer, sizeof(buffer))) > 0;)
                fReceived.append(buffer, size_t(n));
        });
    }
    // Every byte written so far.
    std::string Stop()
    {
        // Set before the join, which would otherwise wait for a loop that does not end.
        fStop = true;
        if (fReader.joinable())
            fReader.join();
        // Read after the join, when no other thread touches the text any more. A further call, as
        // from the destructor, returns the same bytes again; without Resume the text is empty.
        return fReceived;
    }

private:
    int fFd = -1;
    // Written by the test's thread and read by the reader's, hence atomic.
    std::atomic<bool> fStop = false;
    // Belongs to the reader thread from Resume until Stop has joined it.
    std::string fReceived;
    std::thread fReader;
};

// Names only, in whatever order the directory gives them; settings files in the same directory are
// left out by the prefix.
std::vector<std::string> job_files(const fs::path& printer)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(printer)) {
        std::string name = entry.path().filename().string();
        if (name.rfind("job-", 0) == 0)
            names.push_back(name);
    }
    return names;
}

// A job holds its printer until its last byte is out: a second job on the same printer waits,
// says so, and prints after it, never into it; a job on another printer does not wait.
TEST_F(StippleCommandTest, JobsOnOnePrinterTakeTurns)
{
    // The jobs wait on a pipe that is deliberately left unread, and a short limit would make them
    // fail before the test has seen what it needs.
    fEnvironment.push_back("STIPPLE_TRANSPORT_TIMEOUT=60");
    std::string first;
    std::string second;
    for (int line = 0; line < 60; line++) {
        first += "first job, line " + std::to_string(line) + "\n";
        second += "second job, line " + std::to_string(line) + "\n";
    }
    write_file(File("first.txt"), first);
    write_file(File("second.txt"), second);
    AddPrinter("other");
    for (const char* document : {"first.txt", "second.txt"}) {
        // The printer "other" supplies the bytes that each document makes when it prints alone, as
        // the reference for what comes out of the pipe.
        ASSERT_EQ(Run({"print", "other", document}).exitCode, 0);
        // Moved aside so that the next print makes a file of its own.
        fs::rename(File("out.bj"), File(document) += ".bj");
    }
    ASSERT_EQ(Run({"add-printer", "slow", "--model", "BJC-600", "--address", "port"}).exitCode, 0);
    const std::string waiting =
        "stipple: waiting for the printer \"slow\": another job is printing on it\n";

    // In the first round the second job goes to the busy printer, in the second round to a free
    // one.
    for (const char* printer : {"slow", "other"}) {
        const bool same = std::string(printer) == "slow";
        PipePrinter port(File("port"));
        Running holding = Start({"print", "slow", "first.txt"});
        // Once bytes have arrived, the first job holds the printer. Starting the second job
        // earlier would leave open which of them comes first.
        ASSERT_TRUE(wait_until([&] { return port.HasData(); })) << printer;
        Running next = Start({"print", printer, "second.txt"});
        Result waited;
        if (same) {
            // Waits for the complete line while the pipe is still unread, which shows that the
            // second job is waiting and not just slow.
            ASSERT_TRUE(wait_until([&] { return read_file(next.err) == waiting; }))
                << read_file(next.err);
        } else {
            // Finishes while the first job is still stuck, as the pipe is read only further down.
            // If this job waited for the other printer, the test would stop here.
            waited = Finish(next);
            EXPECT_EQ(waited.err, "");
        }
        port.Resume();
        Result held = Finish(holding);
        if (same)
            waited = Finish(next);
        // Both jobs have exited by now, so their last bytes are in the pipe or already read.
        std::string received = port.Stop();
        EXPECT_EQ(held.exitCode, 0) << held.err;
        EXPECT_EQ(waited.exitCode, 0) << waited.err;
        std::string expected = read_file(File("first.txt.bj"));
        if (same)
            expected += read_file(File("second.txt.bj"));
        // Compared as a plain truth value so that a failure reports two sizes and not the binary
        // contents.
        EXPECT_TRUE(received == expected)
            << printer << ": " << received.size() << " bytes of " << expected.size();
        // The next round makes a new FIFO under the same name, with nothing left over in it.
        fs::remove(File("port"));
    }
}

// A spool file is checked before its job waits for the printer, and the driver reads it
// afterwards from the file that was checked: one replaced under its name meanwhile prints as
// checked, and one damaged in place fails at the damaged page, before anything of it is sent.
TEST_F(StippleCommandTest, ASpoolFileChangedAfterItsCheckFailsCleanly)
{
    AddPrinter();
    constexpr int kPages = 5;
    std::string printed, spool;
    ASSERT_NO_FATAL_FAILURE(PrintAndSpoolNoise(kPages, &printed, &spool));
    // The first byte of the last page's flattened picture, the byte that one of the cases flips.
    const size_t lastPicture = picture_records(spool).back() + kPictureRecordFields;
    write_pdf(File("other.pdf"));
    ASSERT_EQ(Run({"spool", "other.pdf", "-o", "other.spool"}).exitCode, 0);
    const std::string waiting =
        "stipple: waiting for the printer \"desk\": another job is printing on it\n";

    struct Case {
        const char* name;
        std::function<void()> change;
        int pagesPrinted; // 0: all of them, as checked
    };
    // Renaming changes what the name stands for and leaves the file the job has open untouched, so
    // that case prints in full. The other two alter that very file. The first case uses up
    // other.spool and can run only once.
    const Case cases[] = {
        {"replaced under its name", [&] { fs::rename(File("other.spool"), File("job.spool")); }, 0},
        {"cut inside the last page",
         [&] { fs::resize_file(File("job.spool"), spool.size() - 4096); }, kPages - 1},
        {"its last picture damaged in place",
         [&] {
             // Opened without truncation, so a single byte changes and the file keeps its length
             // and its identity.
             int fd = open(File("job.spool").c_str(), O_WRONLY);
             const char damage = char(spool[lastPicture] ^ 0x20);
             EXPECT_EQ(pwrite(fd, &damage, 1, off_t(lastPicture)), 1);
             close(fd);
         },
         kPages - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(File("job.spool"), spool);
        fs::remove(File("out.bj"));
        // The test plays the part of a printing job by locking the printer's directory. The lock
        // belongs to the open file, so a copy inherited by the command would keep it locked after
        // the close below; close-on-exec prevents that.
        int held = open(PrinterPath("desk").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_EQ(flock(held, LOCK_EX), 0);
        Running job = Start({"print", "desk", "job.spool"});
        // The line appears after the spool file has been checked, so the change that follows falls
        // between the check and the printing. The result is kept and tested later, once the job
        // has ended.
        const bool waited = wait_until([&] { return read_file(job.err) == waiting; });
        c.change();
        // Closing the last descriptor of the open file releases the lock and lets the job go on.
        close(held);
        Result result = Finish(job);
        ASSERT_TRUE(waited) << result.err;
        if (c.pagesPrinted == 0) {
            EXPECT_EQ(result.exitCode, 0) << result.err;
            EXPECT_EQ(read_file(File("out.bj")), printed);
            continue;
        }
        EXPECT_EQ(result.exitCode, 1) << result.err;
        EXPECT_NE(result.err.find("job.spool: printing on \"desk\" failed"), std::string::npos)
            << result.err;
        Result decoded = Run({"decode", "out.bj"});
        // The damage is on page 5, so the output has to hold the 4 pages before it and no part of
        // a fifth.
        EXPECT_EQ(count_lines(decoded.out), size_t(c.pagesPrinted)) << decoded.out;
    }
}

// SIGINT, SIGTERM and SIGHUP end a print or a spool with that signal, and take its files
// with it: no spool file stays in the printer, no half-written spool file in the output's
// place.
TEST_F(StippleCommandTest, InterruptedJobsLeaveNoFiles)
{
    fEnvironment.push_back("STIPPLE_TRANSPORT_TIMEOUT=60");
    // Longer than the transport's buffer and the pipe together, so that it waits in the middle.
    std::string pages;
    for (int line = 0; line < 60; line++)
        pages += "line " + std::to_string(line) + " of a job that never gets out\n";
    write_file(File("pages.txt"), pages);
    std::string long_text;
    // Enough text that the spool is still being written when the test sees its file and sends the
    // signal.
    for (int line = 0; line < 100000; line++)
        long_text += "line " + std::to_string(line) + " of a document that takes a while\n";
    write_file(File("long.txt"), long_text);
    ASSERT_EQ(Run({"add-printer", "slow", "--model", "BJC-600", "--address", "port"}).exitCode, 0);
    // Collects spool files in the printer and anything in the working directory whose name starts
    // with "j.spool", so a temporary made by adding to the output's name is found too.
    auto leftovers = [&] {
        std::vector<std::string> names = job_files(PrinterPath("slow"));
        for (const auto& entry : fs::directory_iterator(fDirectory)) {
            if (entry.path().filename().string().rfind("j.spool", 0) == 0)
                names.push_back(entry.path().filename().string());
        }
        return names;
    };
    struct Case {
        const char* command;
        int signal;
    };
    const Case cases[] = {
        {"print", SIGINT},
        {"print", SIGTERM},
        {"print", SIGHUP},
        {"spool", SIGTERM},
    };
    for (const Case& c : cases) {
        std::string name = std::string(c.command) + " " + strsignal(c.signal);
        PipePrinter port(File("port"));
        Running running;
        if (std::string(c.command) == "print") {
            running = Start({"print", "slow", "pages.txt"});
            ASSERT_TRUE(wait_until([&] { return port.HasData(); })) << name;
            // Shows that there is a file to clean up; without it the later check for none would
            // prove nothing.
            EXPECT_EQ(job_files(PrinterPath("slow")).size(), 1u) << name;
        } else {
            running = Start({"spool", "long.txt", "-o", "j.spool"});
            // The signal is sent as soon as the output or its temporary exists, which is in the
            // middle of the writing.
            ASSERT_TRUE(wait_until([&] { return !leftovers().empty(); })) << name;
        }
        ASSERT_EQ(kill(running.pid, c.signal), 0);
        Result result = Finish(running);
        // SIGINT, which is 2, gives 130. Finish computes the same number for a command that the
        // signal ended, which is what a calling shell would see.
        EXPECT_EQ(result.exitCode, 128 + c.signal) << name << ": " << result.err;
        EXPECT_EQ(leftovers(), std::vector<std::string>()) << name;
        fs::remove(File("port"));
    }
}

// A spool file whose job died without removing it (killed, or the machine went down) is
// removed by the next job on the printer; one still locked by its job, or made a moment ago,
// is not.
TEST_F(StippleCommandTest, SpoolFilesOfDeadJobsAreSwept)
{
    AddPrinter();
    write_file(File("notes.txt"), "text\n");
    struct Case {
        const char* name;
        bool old;
        bool locked;
        bool removed;
    };
    // Only the first has all it takes to be removed: the right form of name, age and no lock.
    // "job-short" is old and unlocked but has five characters after the dash where the others have
    // six, and "notes" lacks the prefix; both must stay.
    const Case cases[] = {
        {"job-dead01", true, false, true},   {"job-alive1", true, true, false},
        {"job-young1", false, false, false}, {"job-short", true, false, false},
        {"notes", true, false, false},
    };
    std::vector<int> locks;
    for (const Case& c : cases) {
        fs::path path = PrinterPath("desk") / c.name;
        write_file(path, "spool bytes");
        // One hour back, to stand for a file from a job long gone.
        if (c.old)
            fs::last_write_time(path, fs::last_write_time(path) - std::chrono::hours(1));
        if (c.locked) {
            // The descriptors stay open until the print is over, since closing one would release
            // its lock and make the file look abandoned.
            locks.push_back(open(path.c_str(), O_RDONLY | O_CLOEXEC));
            ASSERT_EQ(flock(locks.back(), LOCK_EX), 0);
        }
    }
    Result printed = Run({"print", "desk", "notes.txt"});
    // Closed before the assertion, which could leave the test early.
    for (int fd : locks)
        close(fd);
    ASSERT_EQ(printed.exitCode, 0) << printed.err;
    for (const Case& c : cases)
        EXPECT_EQ(fs::exists(PrinterPath("desk") / c.name), !c.removed) << c.name;
}

// Page and job setup run at the same time each write their settings under a temporary name
// of their own and rename it: none fails, and none leaves its temporary behind.
TEST_F(StippleCommandTest, SetupsAtTheSameTimeEachStoreTheirSettings)
{
    AddPrinter();
    std::vector<Running> running;
    // Start does not wait, so all 16 run side by side, eight for each of the two settings files.
    for (int i = 0; i < 16; i++)
        running.push_back(
            Start({i % 2 == 0 ? "page-setup" : "job-setup", "desk", "--answer", "ok"}));
    for (const Running& setup : running) {
        Result result = Finish(setup);
        EXPECT_EQ(result.exitCode, 0) << result.err;
    }
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(PrinterPath("desk")))
        names.push_back(entry.path().filename().string());
    // A directory is listed in no particular order, so the names are sorted for the comparison.
    // Demanding exactly these two makes a leftover temporary of any name show up.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"job_settings", "page_settings"}));
}

// Red, cyan and black patches and a gray one, an inch square each.
void write_colour_pdf(const fs::path& path)
{
    cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), 288, 72);
    cairo_t* cr = cairo_create(surface);
    const double patches[4][3] = {{1, 0, 0}, {0, 1, 1}, {0, 0, 0}, {0.5, 0.5, 0.5}};
    for (int i = 0; i < 4; i++) {
        cairo_set_source_rgb(cr, patches[i][0], patches[i][1], patches[i][2]);
        cairo_rectangle(cr, 72 * i, 0, 72, 72);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

// A colour job sends the planes of the model's inks after the print method; a monochrome job
// of the same document, the black plane alone and no print method.
TEST_F(StippleCommandTest, PrintsInColourWithTheModelsInks)
{
    write_colour_pdf(File("patches.pdf"));
    struct Case {
        const char* model;
        std::vector<std::string> options;
        const char* summary; // what decode tells of the page's lines
        bool printMethod;
    } cases[] = {
        {"BJC-4300", {"--color-mode", "color"}, "raster lines of black, ", true},
        {"BJC-210", {"--color-mode", "color"}, "0 raster lines of black, ", true},
        {"BJC-4300", {"--color-mode", "monochrome"}, " raster lines\n", false},
        {"BJC-4300", {}, " raster lines\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + (c.options.empty() ? "" : c.options[1]));
        fs::remove_all(PrinterPath("desk"));
        Result added = Run({"add-printer", "desk", "--model", c.model, "--transport", "File",
                            "--address", "out.bj"});
        ASSERT_EQ(added.exitCode, 0) << added.err;
        std::vector<std::string> print = {"print", "desk", "patches.pdf"};
        print.insert(print.end(), c.options.begin(), c.options.end());
        Result printed = Run(print);
        ASSERT_EQ(printed.exitCode, 0) << printed.err;
        Result decoded = Run({"decode", "out.bj"});
        EXPECT_NE(decoded.out.find(c.summary), std::string::npos) << decoded.out;
        EXPECT_EQ(decoded.out.find(" of C") != std::string::npos, c.printMethod) << decoded.out;
        Result listed = Run({"decode", "--list", "out.bj"});
        EXPECT_EQ(listed.out.find("ESC ( c") != std::string::npos, c.printMethod);
    }
    EXPECT_EQ(Run({"print", "desk", "patches.pdf", "--color-mode", "sepia"}).exitCode, 2);
}

// The cartridge in the printer: a black one prints black ink as the default job does and
// refuses colour; a colour cartridge without black prints a monochrome job with its three
// inks; a model without the cartridge, or without a choice, refuses it with the list; spool
// and print check a spooled cartridge against the printer's model.
TEST_F(StippleCommandTest, TheCartridgeSaysWhatAJobPrintsWithAndRefusesWhatItCannotPrint)
{
    write_colour_pdf(File("patches.pdf"));
    const auto add = [&](const char* name, const char* model) {
        Result added = Run({"add-printer", name, "--model", model, "--transport", "File",
                            "--address", std::string(name) + ".bj"});
        ASSERT_EQ(added.exitCode, 0) << added.err;
    };
    add("cmy", "BJC-210");
    add("cmyk", "BJC-4300");
    add("tanks", "BJC-600");
    const auto printed = [&](const char* printer, std::vector<std::string> options) {
        std::vector<std::string> print = {"print", printer, "patches.pdf"};
        print.insert(print.end(), options.begin(), options.end());
        const std::string output = std::string(printer) + ".bj";
        fs::remove(File(output.c_str()));
        Result result = Run(print);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return read_file(File(output.c_str()));
    };
    // The default job's bytes, which a cartridge that changes nothing keeps.
    const std::string blackOn210 = printed("cmy", {});
    EXPECT_EQ(printed("cmy", {"--cartridge", "black"}), blackOn210);
    const std::string blackOn4300 = printed("cmyk", {});
    EXPECT_EQ(printed("cmyk", {"--cartridge", "color"}), blackOn4300);
    EXPECT_EQ(printed("cmyk", {"--cartridge", "black"}), blackOn4300);

    printed("cmy", {"--cartridge", "color"});
    Result decoded = Run({"decode", "cmy.bj"});
    EXPECT_TRUE(std::regex_search(
        decoded.out, std::regex("0 raster lines of black, ([1-9][0-9]*) of C, \\1 of M, \\1 of Y")))
        << decoded.out;

    const struct {
        std::vector<std::string> arguments;
        const char* error;
    } refused[] = {
        {{"print", "cmyk", "patches.pdf", "--cartridge", "black", "--color-mode", "color"},
         "the BJC-4300's black cartridge prints no colour"},
        {{"print", "cmy", "patches.pdf", "--cartridge", "photo"},
         "its cartridges are: color (the default), black"},
        {{"print", "tanks", "patches.pdf", "--cartridge", "black"},
         "the BJC-600 takes no choice of cartridge"},
        {{"spool", "patches.pdf", "-o", "job.spool", "--cartridge", "black", "--color-mode",
          "color"},
         "black cartridge prints no colour"},
        {{"preview", "patches.pdf", "-o", "page.png", "--cartridge", "photo"},
         "the cartridges are: color, black"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.arguments[0] + " " + c.arguments[1]);
        fs::remove(File("cmyk.bj"));
        Result result = Run(c.arguments);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.err.find(c.error), std::string::npos) << result.err;
        EXPECT_FALSE(fs::exists(File("cmyk.bj")));
        EXPECT_FALSE(fs::exists(File("job.spool")));
    }

    Result spooled = Run({"spool", "patches.pdf", "-o", "job.spool", "--cartridge", "black"});
    ASSERT_EQ(spooled.exitCode, 0) << spooled.err;
    EXPECT_EQ(Run({"print", "cmyk", "job.spool"}).exitCode, 0);
    Result onTanks = Run({"print", "tanks", "job.spool"});
    EXPECT_EQ(onTanks.exitCode, 1);
    EXPECT_NE(onTanks.err.find("takes no choice of cartridge"), std::string::npos) << onTanks.err;

    // A spool file knows no printer, and so is spooled for four inks: printed with the colour
    // inks on the BJC-210, whose colour cartridge has no black, it is refused rather than
    // send its black to a plane the printer cannot print; in black, or on four inks, it prints.
    const std::vector<std::string> spools[] = {{"--color-mode", "color"}, {"--cartridge", "color"}};
    for (const std::vector<std::string>& options : spools) {
        SCOPED_TRACE(options[0]);
        std::vector<std::string> spool = {"spool", "patches.pdf", "-o", "job.spool"};
        spool.insert(spool.end(), options.begin(), options.end());
        ASSERT_EQ(Run(spool).exitCode, 0);
        fs::remove(File("cmy.bj"));
        Result onThree = Run({"print", "cmy", "job.spool"});
        EXPECT_EQ(onThree.exitCode, 1);
        EXPECT_NE(onThree.err.find("the BJC-210's colour cartridge has none"), std::string::npos)
            << onThree.err;
        EXPECT_FALSE(fs::exists(File("cmy.bj")));
        EXPECT_EQ(Run({"print", "cmyk", "job.spool"}).exitCode, 0);
    }
    ASSERT_EQ(Run({"spool", "patches.pdf", "-o", "job.spool"}).exitCode, 0);
    EXPECT_EQ(Run({"print", "cmy", "job.spool"}).exitCode, 0);
}

// Ghostscript's bjc600 device sends every plane of each row; its stream decodes to them.
TEST_F(StippleCommandTest, DecodesGhostscriptsColourPlanes)
{
    if (system("command -v gs >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no Ghostscript";
    write_colour_pdf(File("patches.pdf"));
    const std::string gs = "gs -q -dBATCH -dNOPAUSE -sDEVICE=bjc600 -r360 -sOutputFile='" +
                           File("gs.bj").string() + "' '" + File("patches.pdf").string() + "'";
    ASSERT_EQ(system(gs.c_str()), 0);
    Result listed = Run({"decode", "--list", "gs.bj"});
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    for (const char* plane : {"plane K", "plane C", "plane M", "plane Y"})
        EXPECT_NE(listed.out.find(plane), std::string::npos) << plane;
    EXPECT_EQ(listed.out.find("ignored"), std::string::npos);
    Result decoded = Run({"decode", "gs.bj", "-o", "gs.png"});
    EXPECT_NE(decoded.out.find(" of C"), std::string::npos) << decoded.out;
}
