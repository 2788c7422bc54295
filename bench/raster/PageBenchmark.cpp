// One letter page of text at 360 dpi through the printer: drawing the spooled page into
// the page bitmap, and the whole page from its record to the last byte on a transport that
// drops the bytes, also at 720 x 360 dpi. The thread argument limits the process to that many
// cores. Before the benchmarks the peak memory of one page is measured against the size of its
// bitmap.

#include <benchmark/benchmark.h>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <Bitmap.h>
#include <Message.h>
#include <OS.h>

#include "TextPage.h"
#include "models/BJC.h"

namespace
{

// Keeps the process on its first `cores` cores while it lives.
class CoreLimit
{
public:
    explicit CoreLimit(int cores)
    {
        sched_getaffinity(0, sizeof(fSaved), &fSaved);
        cpu_set_t limited;
        CPU_ZERO(&limited);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < cores; ++cpu) {
            if (CPU_ISSET(cpu, &fSaved)) {
                CPU_SET(cpu, &limited);
                ++taken;
            }
        }
        sched_setaffinity(0, sizeof(limited), &limited);
    }
    ~CoreLimit() { sched_setaffinity(0, sizeof(fSaved), &fSaved); }

private:
    cpu_set_t fSaved;
};

const TextPage& Page()
{
    static const TextPage page(TextPage::SampleLines());
    return page;
}

const TextPage& BlankPage()
{
    static const TextPage page({});
    return page;
}

// A page of text, or with blank = 1 the same page with nothing drawn on it: the cost of
// the page bitmap alone.
void Rasterize(benchmark::State& state)
{
    const CoreLimit limit(int(state.range(0)));
    SpooledPages spool(state.range(1) != 0 ? BlankPage() : Page(), 1);
    BMessage settings;
    for (auto _ : state) {
        spool.Rewind();
        BJC printer;
        if (printer.RasterizePage(&spool.file, &settings) != B_OK)
            state.SkipWithError("the page does not rasterize");
    }
}

// The text page with those job settings, as many times as the benchmark runs.
void PrintWith(benchmark::State& state, BMessage settings)
{
    const CoreLimit limit(int(state.range(0)));
    SpooledPages spool(Page(), 1);
    NullTransport transport;
    BJC printer;
    printer.transport_stream = &transport;
    for (auto _ : state) {
        spool.Rewind();
        if (printer.PrintPage(&spool.file, &settings, 1, 1) != B_OK)
            state.SkipWithError("the page does not print");
    }
    printer.transport_stream = nullptr;
    state.counters["page_bytes"] = double(transport.bytes) / double(state.iterations());
}

void PrintTextPage(benchmark::State& state)
{
    PrintWith(state, BMessage());
}

// The text page at 360 dpi (wide 0) and at 720 x 360 dpi (wide 1), whose page is drawn at
// 360 dpi and doubled across, toned in the same pass, before halftoning.
void PrintAtResolution(benchmark::State& state)
{
    const bool wide = state.range(1) != 0;
    BMessage settings;
    settings.AddInt64("xres", wide ? 720 : 360);
    settings.AddInt64("yres", 360);
    state.SetLabel(wide ? "720x360" : "360");
    PrintWith(state, settings);
}

std::vector<int64_t> CoreCounts()
{
    const int cores = count_available_cores();
    std::vector<int64_t> counts = {1};
    if (cores >= 2)
        counts.push_back(2);
    if (cores > 2)
        counts.push_back(cores);
    return counts;
}

void Cores(benchmark::internal::Benchmark* benchmark)
{
    for (int64_t cores : CoreCounts())
        benchmark->Arg(cores);
    benchmark->ArgName("cores")->Unit(benchmark::kMillisecond)->UseRealTime();
}

void CoresAndBlank(benchmark::internal::Benchmark* benchmark)
{
    for (int64_t blank : {0, 1})
        for (int64_t cores : CoreCounts())
            benchmark->Args({cores, blank});
    benchmark->ArgNames({"cores", "blank"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(Rasterize)->Apply(CoresAndBlank);
BENCHMARK(PrintTextPage)->Apply(Cores);
BENCHMARK(PrintAtResolution)->Apply([](benchmark::internal::Benchmark* benchmark) {
    for (int64_t wide : {0, 1})
        for (int64_t cores : CoreCounts())
            benchmark->Args({cores, wide});
    benchmark->ArgNames({"cores", "wide"})->Unit(benchmark::kMillisecond)->UseRealTime();
});

long StatusKilobytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::strtol(line.c_str() + std::strlen(field), nullptr, 10);
    return -1;
}

// In a child process, so that the benchmarks' own buffers do not count: the peak resident
// size while one page prints, above what the process held before it.
void ReportPeakMemory()
{
    const pid_t child = fork();
    if (child != 0) {
        int status = 0;
        waitpid(child, &status, 0);
        return;
    }
    SpooledPages spool(Page(), 1);
    BMessage settings;
    NullTransport transport;
    BJC printer;
    printer.transport_stream = &transport;
    // Warm the fonts and the drawing caches, then measure a second page alone.
    printer.PrintPage(&spool.file, &settings, 1, 1);
    spool.Rewind();
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = StatusKilobytes("VmRSS:");
    printer.PrintPage(&spool.file, &settings, 1, 1);
    const long peak = StatusKilobytes("VmHWM:");
    printer.transport_stream = nullptr;
    const double bitmap = 3061.0 * 3961.0 * 4 / 1024;
    std::printf("peak memory of one page: %ld KiB above the %ld KiB before it, %.1f%% of the "
                "page bitmap (%.0f KiB)\n",
                peak - before, before, 100.0 * double(peak - before) / bitmap, bitmap);
    std::fflush(stdout);
    _exit(0);
}

} // namespace

int main(int argc, char** argv)
{
    setenv("STIPPLE_DISPLAY", "headless", 0);
    ReportPeakMemory();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
