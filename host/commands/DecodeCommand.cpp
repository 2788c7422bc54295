#include "DecodeCommand.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "documents/InputFile.h"
#include "host/images/PagePattern.h"
#include "host/images/PngWriter.h"
#include "host/terminal/HostMessages.h"
#include "pipeline/CommandStreamDecoder.h"

namespace
{

bool has_dot(const std::vector<uint8>& row, int32 x)
{
    return (row[size_t(x) / 8] & (0x80 >> (x % 8))) != 0;
}

// Each plane's ink over white: cyan takes red away, magenta green, yellow blue, black all.
status_t write_colour_page(const DecodedPage& page, int32 width, int32 height,
                           const std::string& path)
{
    PngWriter writer(path, width, height, PngWriter::Kind::Rgb, page.xres, page.yres);
    std::vector<uint8> rgb(size_t(width) * 3);
    const size_t bytes = (size_t(width) + 7) / 8;
    for (int32 y = 0; y < height && writer.InitCheck() == B_OK; y++) {
        std::vector<uint8> black = page.Row(y);
        black.resize(bytes, 0);
        std::vector<uint8> planes[DecodedPage::kColourPlanes];
        for (int p = 0; p < DecodedPage::kColourPlanes; ++p) {
            planes[p] = page.ColourRow(p, y);
            planes[p].resize(bytes, 0);
        }
        for (int32 x = 0; x < width; x++) {
            const bool k = has_dot(black, x);
            for (int p = 0; p < DecodedPage::kColourPlanes; ++p)
                rgb[size_t(x) * 3 + size_t(p)] = k || has_dot(planes[p], x) ? 0 : 0xFF;
        }
        writer.WriteRow(rgb.data());
    }
    return writer.Finish();
}

status_t write_page(const DecodedPage& page, const std::string& path)
{
    // An image has at least one dot; a page that never advanced is one blank row.
    int32 width = std::max(page.width, int32(1));
    int32 height = std::max(page.height, int32(1));
    if (page.HasColour())
        return write_colour_page(page, width, height, path);
    PngWriter writer(path, width, height, PngWriter::Kind::Bilevel, page.xres, page.yres);
    for (int32 y = 0; y < height && writer.InitCheck() == B_OK; y++) {
        std::vector<uint8> row = page.Row(y);
        row.resize((size_t(width) + 7) / 8, 0);
        writer.WriteRow(row.data());
    }
    return writer.Finish();
}

// What is told of a page: its size, resolution and lines, and where it was written.
std::string describe(const DecodedPage& page, int32 number)
{
    std::string line = "page " + std::to_string(number) + ": " + std::to_string(page.width) +
                       " x " + std::to_string(page.height) + " dots";
    if (page.xres > 0)
        line += " at " + std::to_string(page.xres) + " x " + std::to_string(page.yres) + " dpi";
    line += ", " + std::to_string(page.lines.size()) + " raster lines";
    if (page.HasColour()) {
        line += " of black";
        for (int p = 0; p < DecodedPage::kColourPlanes; ++p)
            line += std::string(", ") + std::to_string(page.colourLines[p].size()) + " of " +
                    DecodedPage::kColourPlaneLetters[p];
    }
    return line;
}

// Lists the commands, or tells of the pages, as the decoder reads them, and writes each page
// before the next is decoded. How many pages there are is known only at the end, so the
// first page is written under the name of a single page, renamed as the first of several
// when a second one comes, and told of once that is known.
class DecodeOutput : public StreamReceiver
{
public:
    DecodeOutput(bool list, const std::string& outputPattern)
        : fList(list), fWritePages(!outputPattern.empty()), fPattern(outputPattern)
    {
        if (fList)
            printf("%8s  %-8s %6s  %s\n", "offset", "command", "length", "parameters");
    }

    void ReceiveCommand(const StreamCommand& command) override
    {
        if (fList) {
            printf("%8zu  %-8s %6zu  %s\n", command.offset, command.name.c_str(), command.length,
                   command.detail.c_str());
        }
    }

    void ReceivePage(const DecodedPage& page, int32 number) override
    {
        if (number == 2)
            TellOfTheFirstPage(fPattern.PathFor(1, 2));
        std::string path = fPattern.PathFor(number, number == 1 ? 1 : number);
        bool written = fWritePages && Write(page, path);
        if (number == 1) {
            fFirstPage = describe(page, 1);
            fFirstPageWritten = written;
        } else {
            Tell(describe(page, number) + (written ? ", written to " + path : ""));
        }
    }

    void Finish(int32 pages)
    {
        if (pages == 1)
            TellOfTheFirstPage(fPattern.PathFor(1, 1));
    }

    bool Failed() const { return fFailed; }

private:
    bool Write(const DecodedPage& page, const std::string& path)
    {
        if (status_t status = write_page(page, path); status != B_OK) {
            report_error("%s: %s", path.c_str(), strstatus(status));
            fFailed = true;
            return false;
        }
        return true;
    }

    // The first page under its final name, path.
    void TellOfTheFirstPage(const std::string& path)
    {
        std::string single = fPattern.PathFor(1, 1);
        if (fFirstPageWritten && path != single && rename(single.c_str(), path.c_str()) != 0) {
            report_error("%s: %s", path.c_str(), strerror(errno));
            fFailed = true;
            fFirstPageWritten = false;
        }
        Tell(fFirstPage + (fFirstPageWritten ? ", written to " + path : ""));
    }

    void Tell(const std::string& line) const
    {
        if (!fList)
            printf("%s\n", line.c_str());
    }

    bool fList;
    bool fWritePages;
    PagePattern fPattern;
    bool fFailed = false;
    std::string fFirstPage;
    bool fFirstPageWritten = false;
};

} // namespace

int DecodeCommand::Run() const
{
    InputFile file(input);
    if (file.Read(InputFile::Content::CommandStream) != B_OK) {
        report_error("%s: %s", file.DisplayName().c_str(), file.ErrorText().c_str());
        return 1;
    }
    DecodeOutput output(list, outputPattern);
    CommandStreamDecoder decoder(file.Bytes(), &output);
    status_t status = decoder.Decode();
    int32 pages = decoder.PageCount();
    output.Finish(pages);
    if (pages == 0 && status == B_OK && !list)
        printf("no pages\n");
    if (status != B_OK) {
        report_error("%s: broken at offset %zu: %s (%d %s decoded before it)",
                     file.DisplayName().c_str(), decoder.ErrorOffset(), decoder.ErrorText().c_str(),
                     int(pages), pages == 1 ? "page" : "pages");
        return 1;
    }
    return output.Failed() ? 1 : 0;
}
