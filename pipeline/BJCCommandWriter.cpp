#include "BJCCommandWriter.h"

#include <DataIO.h>

namespace
{

constexpr unsigned char kCarriageReturn = 0x0D;
constexpr unsigned char kFormFeed = 0x0C;
constexpr char kBlackPlane = 'K';

} // namespace

BJCCommandWriter::BJCCommandWriter(BDataIO* stream)
    : fStream(stream), fStatus(stream != nullptr ? B_OK : B_NO_INIT)
{
}

ssize_t BJCCommandWriter::WriteBytes(const void* data, size_t size)
{
    if (fStatus != B_OK)
        return fStatus;
    // A short write returns its byte count to the caller but sets B_IO_ERROR, so the calls after
    // it return the error instead.
    ssize_t written = fStream->Write(data, size);
    if (written < 0)
        fStatus = status_t(written);
    else if (size_t(written) != size)
        fStatus = B_IO_ERROR;
    return written;
}

ssize_t BJCCommandWriter::WriteHiLo(int value)
{
    // The casts keep the low eight bits of each part: 360 is 0x0168 and goes out as 01 68.
    const unsigned char bytes[2] = {static_cast<unsigned char>(value >> 8),
                                    static_cast<unsigned char>(value)};
    return WriteBytes(bytes, sizeof(bytes));
}

ssize_t BJCCommandWriter::WriteLoHi(int value)
{
    const unsigned char bytes[2] = {static_cast<unsigned char>(value),
                                    static_cast<unsigned char>(value >> 8)};
    return WriteBytes(bytes, sizeof(bytes));
}

void BJCCommandWriter::WriteCommand(unsigned char command, int length, const void* data)
{
    // ESC ( command
    const unsigned char header[3] = {0x1B, 0x28, command};
    WriteBytes(header, sizeof(header));
    WriteLoHi(length);
    if (data != nullptr && length > 0)
        WriteBytes(data, size_t(length));
}

void BJCCommandWriter::InitPrinter(uint32 xres, uint32 yres)
{
    InitPrinter(PrintMode{xres, yres, std::nullopt, std::nullopt});
}

void BJCCommandWriter::InitPrinter(const PrintMode& mode)
{
    // ESC [ K, length 2, data 00 0F
    static constexpr unsigned char kResetMode[7] = {0x1B, 0x5B, 0x4B, 0x02, 0x00, 0x00, 0x0F};
    // ESC ( a 01
    static constexpr unsigned char kStartPrinting = 0x01;
    // ESC ( l 14
    static constexpr unsigned char kMedia = 0x14;
    // ESC ( g 75 01 72
    static constexpr unsigned char kGraphics[3] = {0x75, 0x01, 0x72};

    WriteBytes(kResetMode, sizeof(kResetMode));
    WriteCommand('a', 1, &kStartPrinting);
    // A colour job needs the print method: one that chose no medium or quality prints on
    // plain paper in the normal mode, as Ghostscript's bjc600 tells the printer.
    if (mode.method || mode.color) {
        // ESC ( l 14 MEDIA, ESC ( c 14 MEDIA|QUALITY THICK|BLACK
        const PrintMethod method = mode.method.value_or(PrintMethod{0x00, 0x00, 0x00});
        const unsigned char media[2] = {kMedia, method.supplyMedia.value_or(method.media)};
        const unsigned char printMethod[3] = {
            kMedia, static_cast<unsigned char>(method.media | method.quality),
            method.thicknessAndBlack};
        WriteCommand('l', 2, media);
        WriteCommand('c', 3, printMethod);
    } else {
        WriteCommand('l', 1, &kMedia);
    }
    WriteCommand('g', 3, kGraphics);
    const uint32 xres = mode.xres;
    const uint32 yres = mode.yres;
    // ESC ( d: one resolution for both axes, or the vertical one first.
    if (yres == xres) {
        WriteCommand('d', 2, nullptr);
        WriteHiLo(int(xres));
    } else {
        WriteCommand('d', 4, nullptr);
        WriteHiLo(int(yres));
        WriteHiLo(int(xres));
    }
}

ssize_t BJCCommandWriter::ExitPrinter()
{
    static constexpr unsigned char kOff = 0x00;
    // ESC @
    static constexpr unsigned char kInitialize[2] = {0x1B, 0x40};

    WriteCommand('a', 1, &kOff); // ESC ( a 00
    WriteCommand('b', 1, &kOff); // ESC ( b 00
    return WriteBytes(kInitialize, sizeof(kInitialize));
}

ssize_t BJCCommandWriter::BeginPage()
{
    return WriteBytes(&kCarriageReturn, 1);
}

ssize_t BJCCommandWriter::EndPage()
{
    return WriteBytes(&kFormFeed, 1);
}

void BJCCommandWriter::AdvancePaper(int rows)
{
    // ESC ( e, the row count high byte first
    WriteCommand('e', 2, nullptr);
    // These are the two bytes announced above; leaving them out would make the printer take the
    // next command's start as the row count.
    WriteHiLo(rows);
}

void BJCCommandWriter::WritePage(int32 rows, const std::function<bool(int32 y)>& hasLines,
                                 const std::function<void(int32 y)>& writeLines)
{
    static constexpr unsigned char kPageStart = 0x01;
    // ESC ( b 01
    WriteCommand('b', 1, &kPageStart);
    BeginPage();
    // The paper moves only by advances, one more than the blank rows between two lines.
    int advance = 0;
    for (int32 y = 0; y < rows; ++y) {
        if (!hasLines(y)) {
            ++advance;
            continue;
        }
        if (advance != 0)
            AdvancePaper(advance);
        writeLines(y);
        advance = 1;
    }
    if (advance != 0)
        AdvancePaper(advance);
    EndPage();
}

void BJCCommandWriter::WriteRasterLine(const unsigned char* line, int length)
{
    WriteRasterLine(kBlackPlane, line, length);
}

void BJCCommandWriter::WriteRasterLine(char plane, const unsigned char* line, int length)
{
    // ESC ( A: the length counts the plane byte and the line.
    WriteCommand('A', length + 1, nullptr);
    WriteBytes(&plane, 1);
    WriteBytes(line, size_t(length));
    WriteBytes(&kCarriageReturn, 1);
}
