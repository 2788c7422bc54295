/*
 * Turns a CUPS raster stream into page headers and rows of plain bytes. NextPage reads the sync
 * word once, skips what is left of the current page, then reads and checks a header and sets the
 * row count; ReadRow then delivers that page's rows one call at a time, raw or decompressed. The
 * byte order and layout found at the sync word govern everything after it. The first failure is
 * kept in fStatus and returned by later calls, while the end of the pages is not a failure and is
 * not kept.
 */
#include "cups/RasterReader.h"

#include <cstring>
#include <new>

#include <DataIO.h>

#include "pipeline/RasterLimits.h"

namespace
{

// A header is read whole and its fields are picked out by offset; the last one, the page size name
// at 1732, ends exactly here.
constexpr size_t kHeaderSize = 1796;
constexpr uint32 kMaxBitsPerPixel = 240;

// Packs the first character into the top byte, so "RaSt" is 0x52615374 whatever the host's byte
// order. The array bound of 5 counts the terminating zero.
constexpr uint32 sync_word(const char (&text)[5])
{
    return uint32(uint8(text[0])) << 24 | uint32(uint8(text[1])) << 16 |
           uint32(uint8(text[2])) << 8 | uint32(uint8(text[3]));
}

uint32 swap32(uint32 value)
{
    return __builtin_bswap32(value);
}

} // namespace

// The input, read in large blocks: rows are decoded a byte at a time.
class RasterReader::Input
{
public:
    explicit Input(BDataIO* stream) : fStream(stream) {}

    // The number of bytes copied, fewer only where the stream ended; a read error is returned
    // as it is.
    ssize_t Read(void* buffer, size_t size)
    {
        auto* out = static_cast<unsigned char*>(buffer);
        size_t done = 0;
        while (done < size) {
            if (fNext == fEnd) {
                const status_t status = Fill();
                if (status < B_OK)
                    return status;
                // A Fill that succeeds but leaves nothing to take is the end of the stream, so the
                // count so far is returned short.
                if (fNext == fEnd)
                    break;
            }
            const size_t count = std::min(size - done, size_t(fEnd - fNext));
            std::memcpy(out + done, fNext, count);
            fNext += count;
            done += count;
        }
        return ssize_t(done);
    }

    // B_OK and the next byte, B_BAD_DATA where the stream ended, or the read error.
    status_t ReadByte(unsigned char* byte)
    {
        if (fNext == fEnd) {
            const status_t status = Fill();
            if (status < B_OK)
                return status;
            if (fNext == fEnd)
                return B_BAD_DATA;
        }
        *byte = *fNext++;
        return B_OK;
    }

private:
    // Overwrites the whole buffer, so it may be called only when fNext has reached fEnd, or unread
    // bytes are lost. On an error the pointers stay equal, and at the end of the stream they
    // become equal again.
    status_t Fill()
    {
        const ssize_t count = fStream->Read(fBuffer, sizeof(fBuffer));
        if (count < 0)
            return status_t(count);
        fNext = fBuffer;
        fEnd = fBuffer + count;
        return B_OK;
    }

    BDataIO* fStream;
    unsigned char fBuffer[64 * 1024];
    // The unread bytes run from fNext up to fEnd; both start equal, so the first read fills the
    // buffer.
    unsigned char* fNext = fBuffer;
    unsigned char* fEnd = fBuffer;
};

// A failed allocation shows only in fStatus, which NextPage and ReadRow test before they touch
// fInput.
RasterReader::RasterReader(BDataIO* input) : fInput(new (std::nothrow) Input(input))
{
    if (!fInput)
        fStatus = B_NO_MEMORY;
}

RasterReader::~RasterReader() = default;

// Returns the first error recorded, which may differ from the one just passed in.
status_t RasterReader::Fail(status_t status, const std::string& problem)
{
    if (fStatus == B_OK) {
        fStatus = status;
        fProblem = problem;
    }
    return fStatus;
}

status_t RasterReader::ReadSync()
{
    uint32 word = 0;
    const ssize_t count = fInput->Read(&word, sizeof(word));
    if (count < 0)
        return Fail(status_t(count), "the raster stream cannot be read");
    // No bytes at all is an error, but a sync word with nothing after it is a valid raster of no
    // pages, which ReadHeader reports.
    if (count == 0)
        return Fail(B_BAD_DATA, "the raster stream is empty");
    // On a little-endian host the bytes 52 61 53 74 load as 0x74536152, and the swap makes them
    // 0x52615374, the value sync_word gives for "RaSt".
    word = swap32(word);
    // One to three bytes are not a sync word; zero matches none of the forms below.
    if (count != sizeof(word))
        word = 0;
    struct Form {
        uint32 word;
        bool swapped;
        Layout layout;
    };
    // Written in the writer's byte order: a word read back reversed means every field is too.
    const bool littleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;
    const Form forms[] = {
        {sync_word("RaSt"), littleEndian, Layout::kRaw},
        {sync_word("tSaR"), !littleEndian, Layout::kRaw},
        {sync_word("RaS2"), littleEndian, Layout::kCompressed},
        {sync_word("2SaR"), !littleEndian, Layout::kCompressed},
        {sync_word("RaS3"), littleEndian, Layout::kRaw},
        {sync_word("3SaR"), !littleEndian, Layout::kRaw},
    };
    for (const Form& form : forms) {
        if (word == form.word) {
            fSwapped = form.swapped;
            fLayout = form.layout;
            fSynced = true;
            return B_OK;
        }
    }
    return Fail(B_BAD_DATA, "the input is not CUPS raster (no synchronisation word)");
}

status_t RasterReader::ReadHeader(RasterHeader* header)
{
    unsigned char bytes[kHeaderSize];
    const ssize_t count = fInput->Read(bytes, sizeof(bytes));
    if (count < 0)
        return Fail(status_t(count), "the raster stream cannot be read");
    // Ending exactly between pages is normal, so this goes round Fail and leaves fStatus at B_OK.
    if (count == 0)
        return kNoMorePages;
    if (size_t(count) != sizeof(bytes))
        return Fail(B_BAD_DATA, "the raster stream ends inside a page header");

    auto integer = [&](size_t offset) {
        uint32 value;
        std::memcpy(&value, bytes + offset, sizeof(value));
        return fSwapped ? swap32(value) : value;
    };
    // The bytes are put in order as an integer first, and only then are the bits taken as a float.
    auto real = [&](size_t offset) {
        const uint32 value = integer(offset);
        float result;
        std::memcpy(&result, &value, sizeof(result));
        return result;
    };
    *header = {};
    header->collate = integer(264);
    header->hwResolution[0] = integer(276);
    header->hwResolution[1] = integer(280);
    for (int i = 0; i < 4; i++)
        header->imagingBox[i] = float(integer(284 + 4 * size_t(i)));
    header->numCopies = integer(340);
    header->pageSize[0] = float(integer(352));
    header->pageSize[1] = float(integer(356));
    header->width = integer(372);
    header->height = integer(376);
    header->bitsPerColor = integer(384);
    header->bitsPerPixel = integer(388);
    header->bytesPerLine = integer(392);
    header->colorOrder = integer(396);
    header->colorSpace = integer(400);
    // Version 2 and 3 headers (and version 1 ones written by CUPS 1.2 on) say the sizes
    // exactly as well; zeros where the writer left them out.
    if (real(428) > 0 && real(432) > 0) {
        header->pageSize[0] = real(428);
        header->pageSize[1] = real(432);
    }
    // Only right and top are tested, because left and bottom may rightly be 0.
    if (real(444) > 0 && real(448) > 0) {
        for (int i = 0; i < 4; i++)
            header->imagingBox[i] = real(436 + 4 * size_t(i));
    }
    // Writers that leave the imaging box out still say where the raster starts: at Margins,
    // from the left and bottom edges.
    const uint32 marginLeft = integer(312), marginBottom = integer(316);
    // The resolution is tested here because CheckHeader has not run yet and the lines below divide
    // by it. With a left margin of 18 and 2880 pixels at 360 dpi, the right edge is 18 + 2880 * 72
    // / 360 = 594 points.
    if (!(header->imagingBox[2] > header->imagingBox[0]) && (marginLeft > 0 || marginBottom > 0) &&
        header->hwResolution[0] > 0 && header->hwResolution[1] > 0) {
        header->imagingBox[0] = float(marginLeft);
        header->imagingBox[1] = float(marginBottom);
        header->imagingBox[2] =
            float(marginLeft + double(header->width) * 72 / header->hwResolution[0]);
        header->imagingBox[3] =
            float(marginBottom + double(header->height) * 72 / header->hwResolution[1]);
    }
    // One byte short of the field, so the zero set by the clearing above still ends the name.
    std::memcpy(header->pageSizeName, bytes + 1732, sizeof(header->pageSizeName) - 1);
    return CheckHeader(*header);
}

status_t RasterReader::CheckHeader(const RasterHeader& header)
{
    if (const std::string problem = RasterLimits::Problem(
            header.width, header.height, header.hwResolution[0], header.hwResolution[1]);
        !problem.empty())
        return Fail(B_BAD_DATA, "the page header gives " + problem);
    const uint32 bits = header.bitsPerColor;
    if ((bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16) ||
        header.bitsPerPixel < bits || header.bitsPerPixel > kMaxBitsPerPixel)
        return Fail(B_BAD_DATA, "the page header gives impossible bits per colour or pixel");
    if (header.colorOrder != 0)
        return Fail(B_NOT_SUPPORTED, "the raster is banded or planar; only chunked pixels "
                                     "are supported");
    // Compares in bits, with the row rounded up to whole bytes: 10 pixels of 1 bit are 10 bits,
    // rounded to 16, so the row must be 2 bytes. The 64-bit casts keep the products from wrapping.
    if (uint64(header.bytesPerLine) * 8 != (uint64(header.width) * header.bitsPerPixel + 7) / 8 * 8)
        return Fail(B_BAD_DATA, "the page header's bytes per line do not match its width");
    // The unit DecodeRow repeats: 3 bytes for 24-bit pixels, 1 for 8 bits or fewer. It is at least
    // 1, since bitsPerPixel is no less than bitsPerColor, so dividing by it is sound.
    fColorBytes = (header.bitsPerPixel + 7) / 8;
    // Three 12-bit pixels pass the test above with 5 bytes, but do not divide into units of 2.
    if (header.bytesPerLine % fColorBytes != 0)
        return Fail(B_BAD_DATA, "the page header's bytes per line are not whole pixels");
    return B_OK;
}

status_t RasterReader::NextPage(RasterHeader* header)
{
    if (fStatus != B_OK)
        return fStatus;
    if (!fSynced && ReadSync() != B_OK)
        return fStatus;
    // Rows the caller left unread lie before the next header, and compressed ones give no length
    // to skip by, so they are read through and dropped.
    if (fRowsLeft > 0) {
        std::unique_ptr<unsigned char[]> scratch(
            new (std::nothrow) unsigned char[fHeader.bytesPerLine]);
        if (!scratch)
            return Fail(B_NO_MEMORY, "out of memory");
        while (fRowsLeft > 0 && ReadRow(scratch.get()) == B_OK) {
        }
        if (fStatus != B_OK)
            return fStatus;
    }
    // Read into the reader's own header, which ReadRow and DecodeRow work from; the caller's is
    // filled only once everything has succeeded.
    const status_t status = ReadHeader(&fHeader);
    if (status != B_OK)
        return status;
    fLastRow.reset(new (std::nothrow) unsigned char[fHeader.bytesPerLine]);
    if (!fLastRow)
        return Fail(B_NO_MEMORY, "out of memory");
    fRowsLeft = fHeader.height;
    fRepeatsLeft = 0;
    *header = fHeader;
    return B_OK;
}

// Decodes one row as runs of fColorBytes units. With 3-byte units, control 2 reads 3 bytes and
// writes them three times, and control 254 reads 257 - 254 = 3 different units, 9 bytes. Failures
// are only returned; ReadRow records them.
status_t RasterReader::DecodeRow(unsigned char* row)
{
    const uint32 colors = fHeader.bytesPerLine / fColorBytes;
    uint32 done = 0;
    unsigned char control;
    while (done < colors) {
        if (fInput->ReadByte(&control) != B_OK)
            return B_BAD_DATA;
        // 0 to 127: one colour repeated control + 1 times; 128 to 255: 257 - control colours.
        const bool repeat = control < 128;
        const uint32 count = repeat ? uint32(control) + 1 : 257 - uint32(control);
        // Checked before anything is written, since the row buffer holds exactly this many units
        // and a run may not cross into the next row.
        if (count > colors - done)
            return B_BAD_DATA;
        unsigned char* out = row + size_t(done) * fColorBytes;
        const size_t bytes = repeat ? fColorBytes : size_t(count) * fColorBytes;
        if (fInput->Read(out, bytes) != ssize_t(bytes))
            return B_BAD_DATA;
        if (repeat && fColorBytes == 1)
            std::memset(out + 1, out[0], count - 1);
        else if (repeat) {
            for (uint32 i = 1; i < count; i++)
                std::memcpy(out + size_t(i) * fColorBytes, out, fColorBytes);
        }
        done += count;
    }
    return B_OK;
}

// Fills row with bytesPerLine bytes, which the caller must provide. Asking for more rows than the
// page has is a lasting error that stops later pages too.
status_t RasterReader::ReadRow(unsigned char* row)
{
    if (fStatus != B_OK)
        return fStatus;
    if (fRowsLeft == 0)
        return Fail(B_BAD_VALUE, "a row was read past the end of its page");
    const uint32 length = fHeader.bytesPerLine;
    if (fLayout == Layout::kRaw) {
        if (fInput->Read(row, length) != ssize_t(length))
            return Fail(B_BAD_DATA, "the raster stream ends inside a page");
        fRowsLeft--;
        return B_OK;
    }
    // Each compressed row is preceded by a count of its extra repeats: a byte of 4 means the row
    // is decoded once and handed out by five calls.
    if (fRepeatsLeft == 0) {
        unsigned char repeat;
        if (fInput->ReadByte(&repeat) != B_OK || DecodeRow(fLastRow.get()) != B_OK)
            return Fail(B_BAD_DATA, "the raster stream ends inside a page or its compressed "
                                    "rows are damaged");
        fRepeatsLeft = uint32(repeat) + 1;
        // Keeps fRepeatsLeft from outlasting the page, where the following bytes are the next
        // header.
        if (fRepeatsLeft > fRowsLeft)
            return Fail(B_BAD_DATA, "a compressed row repeats past the end of its page");
    }
    // Copied out rather than decoded in place, because later calls may need the same row again.
    std::memcpy(row, fLastRow.get(), length);
    fRepeatsLeft--;
    fRowsLeft--;
    return B_OK;
}
