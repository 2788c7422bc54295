/*
 * Packs a line of bytes into literal and repeat packets, and unpacks them again. Packing
 * alternates between the stretch before the next two equal bytes and the run that starts there,
 * each emitter returning the advanced output pointer. A closing run of zeros is dropped, so
 * unpacking can return fewer bytes than went in, the missing tail being zeros.
 */
#include "PackBits.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace PackBits
{

namespace
{

constexpr int kMaxPacket = 128;

// Literal packets of up to 128 bytes, cut from the start of the stretch.
unsigned char* EmitLiteral(const unsigned char* from, const unsigned char* to, unsigned char* out)
{
    while (from < to) {
        const int n = int(std::min<std::ptrdiff_t>(to - from, kMaxPacket));
        *out++ = static_cast<unsigned char>(n - 1);
        std::memcpy(out, from, size_t(n));
        out += n;
        from += n;
    }
    return out;
}

// Repeat packets of up to 128 bytes; a remainder of one byte becomes the literal 00 c.
unsigned char* EmitRun(unsigned char value, std::ptrdiff_t count, unsigned char* out)
{
    while (count > 0) {
        const int n = int(std::min<std::ptrdiff_t>(count, kMaxPacket));
        *out++ = static_cast<unsigned char>(1 - n);
        *out++ = value;
        count -= n;
    }
    return out;
}

} // namespace

// dst is written without a bound and can outgrow src: 01 02 02 becomes 00 01 FF 02.
int Compress(const unsigned char* src, int length, unsigned char* dst)
{
    if (length <= 0)
        return 0;
    const unsigned char* p = src;
    const unsigned char* const end = src + length;
    unsigned char* out = dst;
    while (p < end) {
        const unsigned char* pair = p + 1;
        while (pair < end && *pair != pair[-1])
            ++pair;
        if (pair == end) {
            out = EmitLiteral(p, end, out);
            break;
        }
        const unsigned char* const runStart = pair - 1;
        const unsigned char value = *pair;
        const unsigned char* runEnd = pair + 1;
        while (runEnd < end && *runEnd == value)
            ++runEnd;
        out = EmitLiteral(p, runStart, out);
        // Only a run of two or more zeros is dropped here; a single last zero stays in a literal.
        if (runEnd != end || value != 0)
            out = EmitRun(value, runEnd - runStart, out);
        p = runEnd;
    }
    return int(out - dst);
}

// On B_BAD_DATA, out keeps the packets decoded before the bad one.
status_t Decompress(std::span<const uint8> packed, size_t maxBytes, std::vector<uint8>* out)
{
    out->clear();
    size_t at = 0;
    while (at < packed.size()) {
        int8 header = int8(packed[at++]);
        if (header == -128)
            continue;
        if (header >= 0) {
            size_t count = size_t(header) + 1;
            // at never exceeds the size, so the subtraction cannot wrap.
            if (count > packed.size() - at || out->size() + count > maxBytes)
                return B_BAD_DATA;
            out->insert(out->end(), packed.begin() + at, packed.begin() + at + count);
            at += count;
        } else {
            // Header FE is -2 and gives 3 copies.
            size_t count = size_t(1 - header);
            if (at >= packed.size() || out->size() + count > maxBytes)
                return B_BAD_DATA;
            out->insert(out->end(), count, packed[at++]);
        }
    }
    return B_OK;
}

} // namespace PackBits
