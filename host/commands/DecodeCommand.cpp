#include "DecodeCommand.h"

#include <algorithm>
#include <cstdio>

#include "host/documents/InputFile.h"
#include "host/images/PagePattern.h"
#include "host/images/PngWriter.h"
#include "host/terminal/HostMessages.h"
#include "pipeline/CommandStreamDecoder.h"

namespace
{

void print_listing(const CommandStreamDecoder& decoder)
{
    printf("%8s  %-8s %6s  %s\n", "offset", "command", "length", "parameters");
    for (const StreamCommand& command : decoder.Commands()) {
        printf("%8zu  %-8s %6zu  %s\n", command.offset, command.name.c_str(), command.length,
               command.detail.c_str());
    }
}

status_t write_page(const DecodedPage& page, const std::string& path)
{
    // An image has at least one dot; a page that never advanced is one blank row.
    int32 width = std::max(page.width, int32(1));
    int32 height = std::max(page.height, int32(1));
    PngWriter writer(path, width, height, PngWriter::Kind::Bilevel, page.xres, page.yres);
    for (int32 y = 0; y < height && writer.InitCheck() == B_OK; y++) {
        std::vector<uint8> row = page.Row(y);
        row.resize((size_t(width) + 7) / 8, 0);
        writer.WriteRow(row.data());
    }
    return writer.Finish();
}

} // namespace

int DecodeCommand::Run() const
{
    InputFile file(input);
    if (file.Read() != B_OK) {
        report_error("%s: %s", file.DisplayName().c_str(), file.ErrorText().c_str());
        return 1;
    }
    CommandStreamDecoder decoder(file.Bytes());
    status_t status = decoder.Decode();
    if (list)
        print_listing(decoder);

    const auto& pages = decoder.Pages();
    PagePattern pattern(outputPattern);
    int exitCode = 0;
    for (size_t i = 0; i < pages.size(); i++) {
        const DecodedPage& page = pages[i];
        std::string line = "page " + std::to_string(i + 1) + ": " + std::to_string(page.width) +
                           " x " + std::to_string(page.height) + " dots";
        if (page.xres > 0)
            line += " at " + std::to_string(page.xres) + " x " + std::to_string(page.yres) + " dpi";
        line += ", " + std::to_string(page.lines.size()) + " raster lines";
        if (!outputPattern.empty()) {
            std::string path = pattern.PathFor(int32(i + 1), int32(pages.size()));
            if (status_t written = write_page(page, path); written != B_OK) {
                report_error("%s: %s", path.c_str(), strstatus(written));
                exitCode = 1;
                continue;
            }
            line += ", written to " + path;
        }
        if (!list)
            printf("%s\n", line.c_str());
    }
    if (pages.empty() && status == B_OK && !list)
        printf("no pages\n");
    if (status != B_OK) {
        report_error("%s: broken at offset %zu: %s (%zu %s decoded before it)",
                     file.DisplayName().c_str(), decoder.ErrorOffset(), decoder.ErrorText().c_str(),
                     pages.size(), pages.size() == 1 ? "page" : "pages");
        return 1;
    }
    return exitCode;
}
