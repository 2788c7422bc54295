#pragma once

#include <cstddef>

// The memory of a new page bitmap, tens of megabytes that nothing has touched yet.

// Asks the kernel to back the range with huge pages where it can: a page's first touch
// then takes a few dozen faults instead of tens of thousands. Advice only; it may be
// ignored.
void AdviseHugePages(void* data, size_t size);

// Sets size bytes at data to value, spread over up to threadCount threads, so that the
// first touch of the memory is spread over the cores too.
void ParallelFill(void* data, size_t size, unsigned char value, int threadCount);
