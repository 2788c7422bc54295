// bench_app_page RASTER [RUNS]: what a page of PWG raster costs the printer application
// beyond the page pipeline. For every page of the file (8-bit gray, read once into memory),
// the mean over RUNS of
//   - the pipeline alone: PageEncoder on the sheet's gray page, into a sink that drops the bytes;
//   - the application: the raster lines drawn into the sheet's gray page by RasterPage,
//     then JobWriter, which runs the same pipeline, into the same sink.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include <cups/raster.h>

#include <DataIO.h>

#include "RasterPage.h"
#include "catalog/PrinterModel.h"
#include "pipeline/BJCCommandWriter.h"
#include "pipeline/JobWriter.h"
#include "pipeline/PageEncoder.h"

namespace
{

constexpr Margins kMargins{10, 9, 10, 20};
constexpr int kResolution = 360;

struct Page {
    cups_page_header2_t header;
    std::vector<unsigned char> lines;
};

class NullSink : public BDataIO
{
public:
    ssize_t Write(const void*, size_t size) override { return ssize_t(size); }
};

std::vector<Page> ReadPages(const char* path)
{
    std::vector<Page> pages;
    const int fd = open(path, O_RDONLY);
    cups_raster_t* raster = fd >= 0 ? cupsRasterOpen(fd, CUPS_RASTER_READ) : nullptr;
    Page page;
    while (raster != nullptr && cupsRasterReadHeader2(raster, &page.header)) {
        page.lines.resize(size_t(page.header.cupsBytesPerLine) * page.header.cupsHeight);
        if (cupsRasterReadPixels(raster, page.lines.data(), unsigned(page.lines.size())) !=
            page.lines.size())
            break;
        pages.push_back(page);
    }
    if (raster != nullptr)
        cupsRasterClose(raster);
    if (fd >= 0)
        close(fd);
    return pages;
}

void DrawPage(RasterPage& sheet, const Page& page, PixelBuffer* pixels)
{
    sheet.Start(page.header);
    for (uint32 y = 0; y < page.header.cupsHeight; y++)
        sheet.WriteLine(y, page.lines.data() + size_t(y) * page.header.cupsBytesPerLine);
    sheet.Finish(pixels);
}

double Milliseconds(std::chrono::steady_clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 2) {
        fprintf(stderr, "usage: bench_app_page RASTER [RUNS]\n");
        return 2;
    }
    const int runs = argc > 2 ? atoi(argv[2]) : 10;
    const std::vector<Page> pages = ReadPages(argv[1]);
    if (pages.empty()) {
        fprintf(stderr, "bench_app_page: no 8-bit raster pages in %s\n", argv[1]);
        return 1;
    }
    using Clock = std::chrono::steady_clock;
    NullSink sink;
    RasterPage sheet(kMargins, kResolution, kResolution);
    std::vector<unsigned char> copy;
    printf("%-6s %14s %14s %14s\n", "page", "pipeline ms", "app ms", "difference");
    for (size_t i = 0; i < pages.size(); i++) {
        Clock::duration pipeline{};
        Clock::duration application{};
        for (int run = 0; run < runs; run++) {
            // The pipeline halftones in place, so it works on a fresh copy of the bitmap.
            PixelBuffer pixels;
            DrawPage(sheet, pages[i], &pixels);
            copy.assign(pixels.bits,
                        pixels.bits + size_t(pixels.bytesPerRow) * size_t(pixels.rows));
            PixelBuffer fresh = pixels;
            fresh.bits = copy.data();
            auto start = Clock::now();
            PageEncoder encoder(fresh);
            encoder.Encode(JobWriter::PageThreads(EncodingThreads::kAllIdleCores));
            BJCCommandWriter writer(&sink);
            encoder.WritePage(writer);
            pipeline += Clock::now() - start;

            start = Clock::now();
            DrawPage(sheet, pages[i], &pixels);
            JobWriter output(&sink, kResolution, kResolution, EncodingThreads::kAllIdleCores);
            output.SendPage(pixels, [] { return false; });
            application += Clock::now() - start;
        }
        printf("%-6zu %14.2f %14.2f %14.2f\n", i + 1, Milliseconds(pipeline) / runs,
               Milliseconds(application) / runs, Milliseconds(application - pipeline) / runs);
    }
    return 0;
}
