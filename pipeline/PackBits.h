#pragma once

#include <span>
#include <vector>

#include <SupportDefs.h>

// The PackBits run-length code of TIFF, with this encoder's own choices: two equal
// neighbouring bytes always form a repeat packet, a final run of 00 bytes is left out
// (blank dots at the right end of a line), and header 80 is never written.
namespace PackBits
{

// Room the encoder may need for length input bytes: length + ceil(length / 3).
constexpr int MaxCompressedSize(int length)
{
    return length > 0 ? length + (length + 2) / 3 : 0;
}

// Encodes the length bytes at src into dst, which has room for MaxCompressedSize(length)
// bytes, and returns the number of bytes written. Reads no byte past src + length.
int Compress(const unsigned char* src, int length, unsigned char* dst);

// Decodes a PackBits-coded line into out, which it replaces; a header 80 is a packet that
// says nothing. B_BAD_DATA when a packet runs past the end of the data or the line grows
// beyond maxBytes.
status_t Decompress(std::span<const uint8> packed, size_t maxBytes, std::vector<uint8>* out);

} // namespace PackBits
