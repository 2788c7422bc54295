#include "ScanLinePacker.h"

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

} // namespace

ScanLinePacker::ScanLinePacker(int width)
    : fWidth(width > 0 ? width : 0), fPackedLength((fWidth + 7) / 8),
      fScratch(new (std::nothrow) unsigned char[size_t(fPackedLength) + kScratchSlack])
{
}

int ScanLinePacker::MaxLineSize() const
{
    return PackBits::MaxCompressedSize(fPackedLength);
}

bool ScanLinePacker::Pack(const unsigned char* row, unsigned char* packed) const
{
    if (fPackedLength == 0)
        return false;
    const int examined = fWidth - 1;
    const int fullBytes = examined / 8;
    unsigned black = 0;
    for (int i = 0; i < fullBytes; ++i) {
        const unsigned char* p = row + 32 * i;
        const unsigned byte = Dot(p, 7) | Dot(p + 4, 6) | Dot(p + 8, 5) | Dot(p + 12, 4) |
                              Dot(p + 16, 3) | Dot(p + 20, 2) | Dot(p + 24, 1) | Dot(p + 28, 0);
        packed[i] = static_cast<unsigned char>(byte);
        black |= byte;
    }
    std::memset(packed + fullBytes, 0, size_t(fPackedLength - fullBytes));
    unsigned tail = 0;
    for (int k = fullBytes * 8; k < examined; ++k)
        tail |= Dot(row + 4 * k, 7 - k % 8);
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
