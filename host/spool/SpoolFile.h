#pragma once

#include <span>

#include <SupportDefs.h>

class BPositionIO;

// Reads a spool file's header and job settings (docs/formats.md, "Spool file"); the page
// records that follow are the page pipeline's to read (pipeline/PageRecord.h).
class SpoolFile
{
public:
    static constexpr size_t kHeaderSize = 28;
    // Whether the bytes start the way a spool file starts.
    static bool HasSpoolHeader(std::span<const uint8> bytes);

    // The stream is borrowed and read from its current position on.
    explicit SpoolFile(BPositionIO* stream);

    // Reads the header and steps over the job settings, which must unflatten.
    status_t ReadHeader();
    int32 PageCount() const { return fPageCount; }

private:
    BPositionIO* fStream;
    int32 fPageCount = 0;
};
