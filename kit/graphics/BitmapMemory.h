#pragma once

#include <cstddef>
#include <optional>

// The pixel memory of bitmaps. A large bitmap's memory, once freed, is kept for the next
// bitmap of the same size: a printed page's bitmap is tens of megabytes, and new memory
// of that size costs the kernel tens of thousands of faults and zeroed pages for every
// page. Each bitmap still gets memory of its own, filled unless it asks for none, and gives
// it back.
class BitmapMemory
{
public:
    // Memory of size bytes, every byte fill, or with no fill as it comes (fresh memory
    // zero, kept memory what it last held); null when it cannot be had.
    static void* Allocate(size_t size, std::optional<unsigned char> fill);
    // Gives back memory from Allocate of that size.
    static void Free(void* data, size_t size);
};
