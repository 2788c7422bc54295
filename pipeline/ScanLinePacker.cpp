#include "ScanLinePacker.h"

#include <bit>
#include <cstring>
#include <new>

#include "PackBits.h"

namespace
{

// The scratch line has some room beyond the packed bytes.
constexpr int kScratchSlack = 16;

inline unsigned Dot(const unsigned char* pixel, int shift)
{
    return unsigned(pixel[0] == 0) << shift;
}

// The dots of a 32-bit row: pixel i's blue byte is 4 * i on.
struct BGRX32Dots {
    static constexpr int kBytes = 4;

    static unsigned Byte(const unsigned char* p)
    {
        return Dot(p, 7) | Dot(p + 4, 6) | Dot(p + 8, 5) | Dot(p + 12, 4) | Dot(p + 16, 3) |
               Dot(p + 20, 2) | Dot(p + 24, 1) | Dot(p + 28, 0);
    }
};

// The dots of a gray row, eight bytes at a time: a byte's high bit is set in nonzero when the
// byte is not 00, and the multiplication gathers the eight zero flags, the first byte's into
// the high bit.
struct Gray8Dots {
    static constexpr int kBytes = 1;
    static constexpr uint64 kLow7 = 0x7F7F7F7F7F7F7F7F;
    static constexpr uint64 kHigh = 0x8080808080808080;
    static constexpr uint64 kGather = 0x8040201008040201;
    static_assert(std::endian::native == std::endian::little);

    static unsigned Byte(const unsigned char* p)
    {
        uint64 bytes;
        std::memcpy(&bytes, p, sizeof(bytes));
        const uint64 nonzero = ((bytes & kLow7) + kLow7) | bytes;
        const uint64 zero = (~nonzero & kHigh) >> 7;
        return unsigned((zero * kGather) >> 56);
    }
};

} // namespace

ScanLinePacker::ScanLinePacker(int width, PixelLayout layout)
    : fWidth(width > 0 ? width : 0), fPackedLength((fWidth + 7) / 8), fLayout(layout),
      fScratch(new (std::nothrow) unsigned char[size_t(fPackedLength) + kScratchSlack])
{
}

int ScanLinePacker::MaxLineSize() const
{
    return PackBits::MaxCompressedSize(fPackedLength);
}

bool ScanLinePacker::Pack(const unsigned char* row, unsigned char* packed) const
{
    if (fLayout == PixelLayout::kGray8)
        return PackWith<Gray8Dots>(row, packed);
    return PackWith<BGRX32Dots>(row, packed);
}

template <typename Dots>
bool ScanLinePacker::PackWith(const unsigned char* row, unsigned char* packed) const
{
    if (fPackedLength == 0)
        return false;
    const int examined = fWidth - 1;
    const int fullBytes = examined / 8;
    unsigned black = 0;
    for (int i = 0; i < fullBytes; ++i) {
        const unsigned byte = Dots::Byte(row + 8 * Dots::kBytes * i);
        packed[i] = static_cast<unsigned char>(byte);
        black |= byte;
    }
    std::memset(packed + fullBytes, 0, size_t(fPackedLength - fullBytes));
    unsigned tail = 0;
    for (int k = fullBytes * 8; k < examined; ++k)
        tail |= Dot(row + Dots::kBytes * k, 7 - k % 8);
    if (tail != 0)
        packed[fullBytes] = static_cast<unsigned char>(tail);
    return (black | tail) != 0;
}

int ScanLinePacker::BuildScanLine(const unsigned char* row, unsigned char* dst)
{
    if (!Pack(row, fScratch.get()))
        return 0;
    return PackBits::Compress(fScratch.get(), fPackedLength, dst);
}
