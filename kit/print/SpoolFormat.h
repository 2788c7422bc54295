#pragma once

#include <sys/types.h>

#include <span>

#include <Point.h>
#include <Rect.h>
#include <SupportDefs.h>

class BMessage;
class BPicture;
class BPositionIO;

// The spool file (docs/formats.md, "Spool file"): a header, the job settings as a flattened
// message, then one record per page of picture records. BSpoolWriter writes it, BSpoolReader
// reads it back; every number is little-endian.

// The fixed part at the start of the file; the job settings follow it.
inline constexpr size_t B_SPOOL_HEADER_SIZE = 28;
// Where the header holds the page count, which a writer stores when the job is complete.
inline constexpr off_t B_SPOOL_PAGE_COUNT_OFFSET = 4;
// The least a page record takes: its picture count.
inline constexpr off_t B_SPOOL_MIN_PAGE_RECORD_SIZE = 4;

struct spool_header {
    bool has_magic = false; // starts with "Spol"
    int32 page_count = 0;
    uint32 version = 0;
    uint32 first_page_offset = 0; // where the first page record starts
};

// The placement of one picture on its page, in 1/72 inch.
struct spool_picture {
    BPoint where;
    BRect frame;
};

class BSpoolReader
{
public:
    // Whether the bytes start the way a spool file does.
    static bool HasSpoolMagic(std::span<const uint8> bytes);

    // The stream is borrowed.
    explicit BSpoolReader(BPositionIO* stream);

    // The header, from the start of the file. B_BAD_DATA when it is cut short; its fields are
    // not checked here (check_spool_job does).
    status_t ReadHeader(spool_header* header);
    // The job settings, from their place after the header; the stream is then at the first
    // page record. B_BAD_DATA when they do not unflatten.
    status_t ReadSettings(BMessage* settings);
    // B_OK when the rest of the stream can hold pageCount page records, each at least its
    // picture count: a larger count is damage, not a long job.
    status_t CheckRoomForPages(int32 pageCount) const;

    // A page record's picture count. B_BAD_DATA when it is cut short, negative or above the
    // most pictures a page may have.
    status_t ReadPictureCount(int32* count);
    // The next picture record. B_BAD_DATA when it is cut short, its rectangle is not finite
    // or the picture does not unflatten.
    status_t ReadPicture(spool_picture* placement, BPicture* picture);
    // The next picture record's placement, and where its flattened picture starts; the
    // picture is stepped over unread but for its header, which must be sound, and the
    // stream must hold all of it. B_BAD_DATA otherwise.
    status_t SkipPicture(spool_picture* placement, off_t* pictureStart);

private:
    status_t ReadPlacement(spool_picture* placement);

    BPositionIO* fStream;
};

class BSpoolWriter
{
public:
    static constexpr uint32 kVersion = 1;

    // The stream is borrowed and written from its position 0.
    explicit BSpoolWriter(BPositionIO* stream);

    // The header, with a page count of 0, and the settings.
    status_t WriteHeader(const BMessage& settings);
    status_t WritePictureCount(int32 count);
    // The record's header and placement, then the picture flattened straight into the stream.
    status_t WritePicture(const spool_picture& placement, const BPicture& picture);
    // The record's header and placement alone, for a picture of pictureSize bytes that
    // follows; SetPictureSize gives the size once it is known.
    status_t WritePictureHeader(const spool_picture& placement, uint32 pictureSize);
    status_t SetPictureSize(off_t recordStart, uint32 pictureSize);
    // Gives the page record that starts at pageStart its picture count.
    status_t SetPictureCount(off_t pageStart, int32 count);
    // Puts the page count into the header; the file is then complete.
    status_t WritePageCount(int32 pageCount);

private:
    BPositionIO* fStream;
};

// What reading a whole spool file found.
struct spool_job {
    spool_header header;
    off_t settings_end = 0;  // where the settings ended, the first page record's start
    int32 pages_present = 0; // the page records from there to the end of the file
};

// The checks a host makes of a whole job before it hands the file on: the magic, a known
// version, the first page where the header says and as many page records as the header
// counts. B_OK, or B_BAD_DATA with *reason set to what is wrong.
status_t check_spool_job(const spool_job& job, const char** reason);
