#pragma once

#include <bit>
#include <cstring>

#include <SupportDefs.h>

// Little-endian loads and stores at any alignment, for the kit's byte-exact file forms.

inline uint16 load_le16(const void* data)
{
    uint8 b[2];
    std::memcpy(b, data, 2);
    return uint16(b[0] | (b[1] << 8));
}

inline uint32 load_le32(const void* data)
{
    uint8 b[4];
    std::memcpy(b, data, 4);
    return uint32(b[0]) | (uint32(b[1]) << 8) | (uint32(b[2]) << 16) | (uint32(b[3]) << 24);
}

inline uint64 load_le64(const void* data)
{
    const char* bytes = static_cast<const char*>(data);
    return uint64(load_le32(bytes)) | (uint64(load_le32(bytes + 4)) << 32);
}

inline void store_le16(void* data, uint16 value)
{
    uint8 b[2] = {uint8(value), uint8(value >> 8)};
    std::memcpy(data, b, 2);
}

inline void store_le32(void* data, uint32 value)
{
    uint8 b[4] = {uint8(value), uint8(value >> 8), uint8(value >> 16), uint8(value >> 24)};
    std::memcpy(data, b, 4);
}

inline void store_le64(void* data, uint64 value)
{
    char* bytes = static_cast<char*>(data);
    store_le32(bytes, uint32(value));
    store_le32(bytes + 4, uint32(value >> 32));
}

// Converts an array of `width`-byte numbers between host order and little-endian order in
// place; a no-op on little-endian hosts. `size` is a multiple of `width`.
inline void swap_to_little_endian(void* data, size_t size, size_t width)
{
    if constexpr (std::endian::native == std::endian::big) {
        char* bytes = static_cast<char*>(data);
        for (size_t start = 0; width > 1 && start + width <= size; start += width) {
            for (size_t low = start, high = start + width - 1; low < high; ++low, --high) {
                char byte = bytes[low];
                bytes[low] = bytes[high];
                bytes[high] = byte;
            }
        }
    }
}
