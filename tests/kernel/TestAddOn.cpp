// A tiny add-on for the image tests: one function, one data symbol.
#include <cstdlib>

extern "C" {

__attribute__((visibility("default"))) int add_on_twice_plus_one(int value)
{
    return value * 2 + 1;
}

__attribute__((visibility("default"))) int add_on_data = 42;

// Referenced so that the add-on depends on a symbol that lives in the C library.
__attribute__((visibility("default"))) void* add_on_allocate(size_t size)
{
    return malloc(size);
}
}
