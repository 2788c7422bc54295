/*
 * Recognises a spool file by its first bytes and takes a stream past the header and settings, to
 * where the page records begin.
 */
#include "SpoolFile.h"

#include <cstring>

#include <DataIO.h>
#include <Message.h>

namespace
{

constexpr char kSpoolMagic[4] = {'S', 'p', 'o', 'l'};

} // namespace

bool SpoolFile::HasSpoolHeader(std::span<const uint8> bytes)
{
    return bytes.size() >= kHeaderSize && memcmp(bytes.data(), kSpoolMagic, 4) == 0;
}

SpoolFile::SpoolFile(BPositionIO* stream) : fStream(stream) {}

status_t SpoolFile::ReadHeader()
{
    uint8 header[kHeaderSize];
    if (fStream->ReadExactly(header, sizeof(header)) != B_OK ||
        !HasSpoolHeader(std::span<const uint8>(header, sizeof(header))))
        return B_BAD_DATA;
    memcpy(&fPageCount, header + 4, sizeof(fPageCount));
    if (fPageCount < 0)
        return B_BAD_DATA;
    BMessage settings;
    // Unflattening is what moves the stream past the settings; the message itself is dropped, and
    // any failure counts as bad data.
    return settings.Unflatten(fStream) == B_OK ? B_OK : B_BAD_DATA;
}
