#pragma once

#include <cstddef>

// Sets size bytes at data to value, spread over up to threadCount threads. A new page
// bitmap's memory is first touched here, so its page faults are spread over the cores too.
void ParallelFill(void* data, size_t size, unsigned char value, int threadCount);
