/*
 * Prepares large, fresh memory ranges by advising huge pages and filling them from several
 * threads.
 */
#include "private/PageMemory.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <thread>

namespace
{

// Below this a thread costs more than it saves.
constexpr size_t kMinBytesPerThread = size_t(1) << 20;
constexpr uintptr_t kHugePage = uintptr_t(2) << 20;

} // namespace

// Only whole huge pages inside the range are advised: the start is rounded up and the end down.
// For 6 MiB at address 3 MiB that is 4 to 8 MiB; a range without a whole one is skipped.
void AdviseHugePages(void* data, size_t size)
{
    const uintptr_t start = (reinterpret_cast<uintptr_t>(data) + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + size) & ~(kHugePage - 1);
    if (end > start)
        madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

void ParallelFill(void* data, size_t size, unsigned char value, int threadCount)
{
    auto* bytes = static_cast<unsigned char*>(data);
    // 2.5 MiB with 8 threads allowed makes 2 pieces.
    const size_t pieces =
        std::clamp<size_t>(size / kMinBytesPerThread, 1, size_t(std::max(threadCount, 1)));
    const size_t piece = (size + pieces - 1) / pieces;
    auto fill = [=](size_t i) {
        const size_t from = std::min(size, i * piece);
        std::memset(bytes + from, value, std::min(size, from + piece) - from);
    };
    // Without this array the loop starts no thread and the caller fills every piece itself.
    std::unique_ptr<std::thread[]> helpers(new (std::nothrow) std::thread[pieces]);
    size_t started = 0;
    for (size_t i = 1; helpers && i < pieces; ++i, ++started) {
        try {
            helpers[i - 1] = std::thread(fill, i);
        } catch (const std::exception&) {
            break;
        }
    }
    fill(0);
    // Pieces whose thread did not start are filled here.
    for (size_t i = started + 1; i < pieces; ++i)
        fill(i);
    // Joined before returning, since the helpers write to the caller's memory and destroying a
    // joinable thread ends the program.
    for (size_t i = 0; i < started; ++i)
        helpers[i].join();
}
