#include "BitmapMemory.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

namespace
{

// Smaller bitmaps come from the allocator as they are.
constexpr size_t kLargeBitmap = size_t(8) << 20;
// Blocks kept at once: a page being drawn, one being printed, one more in between.
constexpr int kKeptBlocks = 2;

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

} // namespace

void* BitmapMemory::Allocate(size_t size)
{
    if (!IsLarge(size))
        return std::calloc(size, 1);
    if (void* kept = SharedPool().Take(size)) {
        std::memset(kept, 0, size);
        return kept;
    }
    void* data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data == MAP_FAILED)
        return nullptr;
    // Huge pages where the kernel has them: the first touch then takes a few dozen faults.
    madvise(data, size, MADV_HUGEPAGE);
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
    SharedPool().Keep(data, size);
}
