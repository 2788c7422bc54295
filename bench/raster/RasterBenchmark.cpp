// The raster stages of one letter page at 360 dpi: halftoning, packing and compressing
// every row, writing the page to a transport that drops it, and all of them together.
// Arguments: the page kind (0 white, 1 text, 2 noise, 3 gradient, 4 a picture above text, 5 a
// colour picture above text),
// the thread count, and the layout (0 the 32-bit page bitmap, 1 the CUPS filter's gray page).

#include <benchmark/benchmark.h>

#include <iterator>
#include <memory>
#include <string>

#include <DataIO.h>
#include <OS.h>

#include "LetterPage.h"
#include "pipeline/BJCCommandWriter.h"
#include "pipeline/ColorPageEncoder.h"
#include "pipeline/PackBits.h"
#include "pipeline/PageEncoder.h"
#include "pipeline/ScanLinePacker.h"
#include "pipeline/private/Halftoner.h"

namespace
{

class NullTransport : public BDataIO
{
public:
    ssize_t Write(const void*, size_t size) override
    {
        bytes += size;
        return ssize_t(size);
    }
    size_t bytes = 0;
};

constexpr int kKinds = 6;

constexpr PixelLayout kLayouts[] = {PixelLayout::kBGRX32, PixelLayout::kGray8};

// The page a benchmark's arguments name, with its label: the kind first, the layout at
// argument layoutArgument.
LetterPage& Page(benchmark::State& state, int layoutArgument)
{
    static std::unique_ptr<LetterPage> pages[std::size(kLayouts)][kKinds];
    static const char* names[kKinds] = {"white",    "text",       "noise",
                                        "gradient", "photo_text", "colour_photo_text"};
    const auto kind = size_t(state.range(0));
    const auto layout = size_t(state.range(size_t(layoutArgument)));
    state.SetLabel(std::string(names[kind]) + (layout != 0 ? " gray" : ""));
    if (!pages[layout][kind])
        pages[layout][kind] =
            std::make_unique<LetterPage>(LetterPage::Kind(kind), kLayouts[layout]);
    return *pages[layout][kind];
}

void Halftone(benchmark::State& state)
{
    LetterPage& page = Page(state, 2);
    const int threads = int(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        page.Restore();
        state.ResumeTiming();
        Halftoner halftoner(page.Pixels());
        halftoner.Run(threads);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(page.Bytes()));
}

// Packing and compressing every row of a halftoned page on one thread.
void PackAndCompress(benchmark::State& state)
{
    LetterPage& page = Page(state, 1);
    page.Restore();
    const PixelBuffer pixels = page.Pixels();
    Halftoner(pixels).Run(count_available_cores());
    ScanLinePacker packer(pixels.columns - 1, pixels.layout);
    std::unique_ptr<unsigned char[]> line(new unsigned char[size_t(packer.MaxLineSize())]);
    for (auto _ : state) {
        int total = 0;
        for (int32 y = 0; y < pixels.ProcessedRows(); ++y)
            total += packer.BuildScanLine(pixels.Row(y), line.get());
        benchmark::DoNotOptimize(total);
    }
}

void WriteToNullTransport(benchmark::State& state)
{
    LetterPage& page = Page(state, 1);
    page.Restore();
    PageEncoder encoder(page.Pixels());
    encoder.Encode(count_available_cores());
    NullTransport transport;
    for (auto _ : state) {
        BJCCommandWriter writer(&transport);
        writer.InitPrinter(360, 360);
        encoder.WritePage(writer);
    }
    state.counters["page_bytes"] = double(transport.bytes) / double(state.iterations());
}

// Halftoning, packing and compressing as the printer does it, then the writes.
void EncodeAndWrite(benchmark::State& state)
{
    LetterPage& page = Page(state, 2);
    const int threads = int(state.range(1));
    NullTransport transport;
    for (auto _ : state) {
        state.PauseTiming();
        page.Restore();
        state.ResumeTiming();
        PageEncoder encoder(page.Pixels());
        encoder.Encode(threads);
        BJCCommandWriter writer(&transport);
        writer.InitPrinter(360, 360);
        encoder.WritePage(writer);
    }
}

// The same for a colour job: the page separated into four ink planes, each halftoned, packed
// and compressed, beside EncodeAndWrite's gray page.
void EncodeAndWriteInColour(benchmark::State& state)
{
    LetterPage& page = Page(state, 2);
    const int threads = int(state.range(1));
    NullTransport transport;
    PrintMode mode;
    mode.color = ColorPrinting();
    for (auto _ : state) {
        state.PauseTiming();
        page.Restore();
        state.ResumeTiming();
        ColorPageEncoder encoder(page.Pixels(), *mode.color);
        encoder.Encode(threads);
        BJCCommandWriter writer(&transport);
        writer.InitPrinter(mode);
        encoder.WritePage(writer);
    }
}

void KindsAndThreads(benchmark::internal::Benchmark* benchmark)
{
    const int cores = count_available_cores();
    for (int layout = 0; layout < int(std::size(kLayouts)); ++layout)
        for (int kind = 0; kind < kKinds; ++kind) {
            benchmark->Args({kind, 1, layout});
            if (cores >= 2)
                benchmark->Args({kind, 2, layout});
            if (cores > 2)
                benchmark->Args({kind, cores, layout});
        }
    benchmark->ArgNames({"page", "threads", "gray"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

void Kinds(benchmark::internal::Benchmark* benchmark)
{
    for (int layout = 0; layout < int(std::size(kLayouts)); ++layout)
        for (int kind = 0; kind < kKinds; ++kind)
            benchmark->Args({kind, layout});
    benchmark->ArgNames({"page", "gray"})->Unit(benchmark::kMillisecond);
}

BENCHMARK(Halftone)->Apply(KindsAndThreads);
BENCHMARK(PackAndCompress)->Apply(Kinds);
BENCHMARK(WriteToNullTransport)->Apply(Kinds);
BENCHMARK(EncodeAndWrite)->Apply(KindsAndThreads);
BENCHMARK(EncodeAndWriteInColour)->Apply(KindsAndThreads);

} // namespace

BENCHMARK_MAIN();
