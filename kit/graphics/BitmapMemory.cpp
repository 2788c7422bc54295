#include "BitmapMemory.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <OS.h>

namespace
{

// Smaller bitmaps come from the allocator as they are.
constexpr size_t kLargeBitmap = size_t(8) << 20;
// Blocks kept at once: a page being drawn, one being printed, one more in between.
constexpr int kKeptBlocks = 2;
// A large block is whole huge pages, on a huge page boundary, so that the kernel can back all
// of it with huge pages; and bitmaps of nearly one size share kept blocks: the page a document
// renders is a column and a row short of the page bitmap the driver draws it into.
constexpr size_t kHugePage = size_t(2) << 20;

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer every bitmap is fresh memory, so that a use after free is caught.
constexpr bool kRecycle = false;
#else
constexpr bool kRecycle = true;
#endif

struct Block {
    void* data = nullptr;
    size_t size = 0;
};

class Pool
{
public:
    // A kept block of exactly this size, or null.
    void* Take(size_t size)
    {
        std::lock_guard lock(fLock);
        for (Block& block : fBlocks) {
            if (block.data != nullptr && block.size == size)
                return std::exchange(block.data, nullptr);
        }
        return nullptr;
    }

    // Keeps the block, giving back the oldest kept one when all places are taken.
    void Keep(void* data, size_t size)
    {
        Block evicted;
        {
            std::lock_guard lock(fLock);
            evicted = fBlocks[kKeptBlocks - 1];
            for (int i = kKeptBlocks - 1; i > 0; i--)
                fBlocks[i] = fBlocks[i - 1];
            fBlocks[0] = {data, size};
        }
        if (evicted.data != nullptr)
            munmap(evicted.data, evicted.size);
    }

private:
    std::mutex fLock;
    Block fBlocks[kKeptBlocks];
};

Pool& SharedPool()
{
    // Never destroyed: bitmaps may be freed while the process exits.
    static Pool* pool = new Pool;
    return *pool;
}

bool IsLarge(size_t size)
{
    return kRecycle && size >= kLargeBitmap;
}

size_t BlockSize(size_t size)
{
    return (size + kHugePage - 1) / kHugePage * kHugePage;
}

// A new block of size bytes (a multiple of kHugePage) that starts on a huge page boundary,
// for a bitmap of used bytes.
void* MapBlock(size_t size, size_t used)
{
    const size_t mapped = size + kHugePage;
    void* data = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<uintptr_t>(data);
    const uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
    if (aligned != start)
        munmap(data, aligned - start);
    if (const uintptr_t end = aligned + size; end != start + mapped)
        munmap(reinterpret_cast<void*>(end), start + mapped - end);
    // Huge pages where the kernel has them: the first touch then takes a few dozen faults.
    // The last one, which the bitmap fills only in part, is left to small pages, so that its
    // untouched part takes no memory.
    madvise(reinterpret_cast<void*>(aligned), used / kHugePage * kHugePage, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

// Fills the memory on the idle cores, in pieces of at least kLargeBitmap / 2 bytes: its
// first touch is spread over them too.
void Fill(void* data, size_t size, unsigned char value)
{
    auto* bytes = static_cast<unsigned char*>(data);
    const size_t pieces = std::clamp<size_t>(size / (kLargeBitmap / 2), 1,
                                             size_t(std::max<int32>(count_idle_cores(), 1)));
    const size_t piece = (size + pieces - 1) / pieces;
    auto zero = [=](size_t i) {
        const size_t from = std::min(size, i * piece);
        std::memset(bytes + from, value, std::min(size, from + piece) - from);
    };
    std::vector<std::thread> helpers;
    size_t next = 1;
    for (; next < pieces; next++) {
        try {
            helpers.emplace_back(zero, next);
        } catch (const std::exception&) {
            break;
        }
    }
    zero(0);
    for (size_t i = next; i < pieces; i++)
        zero(i);
    for (std::thread& helper : helpers)
        helper.join();
}

} // namespace

void* BitmapMemory::Allocate(size_t size, std::optional<unsigned char> fill)
{
    if (!IsLarge(size)) {
        void* data = std::calloc(size, 1);
        if (data != nullptr && fill.value_or(0) != 0)
            std::memset(data, *fill, size);
        return data;
    }
    if (void* kept = SharedPool().Take(BlockSize(size))) {
        if (fill)
            Fill(kept, size, *fill);
        return kept;
    }
    void* data = MapBlock(BlockSize(size), size);
    if (data == nullptr)
        return nullptr;
    if (fill.value_or(0) != 0)
        Fill(data, size, *fill);
    return data;
}

void BitmapMemory::Free(void* data, size_t size)
{
    if (data == nullptr)
        return;
    if (!IsLarge(size)) {
        std::free(data);
        return;
    }
    SharedPool().Keep(data, BlockSize(size));
}
