/*
 * Builds a flattened message in a byte vector through chained calls, without checking that the
 * parts agree. The constructor writes the 20-byte header, Field a field's head, and the caller
 * appends item sizes and items; Finish then puts the total size into a copy.
 */
#pragma once

#include <SupportDefs.h>

#include <string>
#include <string_view>
#include <vector>

// Writes flattened messages byte by byte, so tests can build forms BMessage never writes.
class FlatBuilder
{
public:
    explicit FlatBuilder(uint32 what, uint32 fieldCount)
    {
        Bytes("SMSG");
        U16(1);
        U16(0);
        U32(0); // total size, filled in by Finish
        U32(what);
        U32(fieldCount);
    }

    FlatBuilder& Field(uint32 type, uint8 flags, std::string_view name, uint32 count)
    {
        U32(type);
        U8(flags);
        U8(uint8(name.size()));
        U32(count);
        return Bytes(name);
    }

    FlatBuilder& U8(uint8 value)
    {
        fData.push_back(char(value));
        return *this;
    }
    // Low byte first: 0x1234 becomes 34 12, whatever the host's byte order.
    FlatBuilder& U16(uint16 value) { return U8(uint8(value)).U8(uint8(value >> 8)); }
    FlatBuilder& U32(uint32 value) { return U16(uint16(value)).U16(uint16(value >> 16)); }
    FlatBuilder& Bytes(std::string_view bytes)
    {
        fData.insert(fData.end(), bytes.begin(), bytes.end());
        return *this;
    }

    std::vector<char> Finish()
    {
        std::vector<char> data = fData;
        // The size goes to offset 8, after the magic and two 16-bit values; a message without
        // fields gives 20.
        uint32 size = uint32(data.size());
        for (int i = 0; i < 4; i++)
            data[8 + i] = char(size >> (8 * i));
        return data;
    }

private:
    std::vector<char> fData;
};
