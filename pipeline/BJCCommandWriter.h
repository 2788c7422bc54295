#pragma once

#include <functional>
#include <sys/types.h>

#include <SupportDefs.h>

#include "PrintMode.h"

class BDataIO;

// Writes Canon BJ printer commands to a byte sink. The printer gets each piece of a command
// in a Write of its own, in order, and no byte is buffered here.
//
// The first write that fails or moves fewer bytes than it was given sticks: InitCheck
// reports it, and every later write is skipped, since the rest of the page cannot reach
// the printer whole anyway.
class BJCCommandWriter
{
public:
    explicit BJCCommandWriter(BDataIO* stream);

    // B_OK while every write has gone through whole; B_NO_INIT without a stream.
    status_t InitCheck() const { return fStatus; }

    // One piece as it stands; returns the sink's result (or the sticky error).
    ssize_t WriteBytes(const void* data, size_t size);
    // The low 16 bits of value, high byte first.
    ssize_t WriteHiLo(int value);
    // The low 16 bits of value, low byte first.
    ssize_t WriteLoHi(int value);
    // ESC ( command, the length, then the data unless data is null or length is not
    // positive. With null data the caller writes the announced bytes itself.
    void WriteCommand(unsigned char command, int length, const void* data);

    void InitPrinter(uint32 xres, uint32 yres);
    // The initialisation for the mode: as above, with the print method when it has one.
    void InitPrinter(const PrintMode& mode);
    // The reset sequence; returns the result of its last write.
    ssize_t ExitPrinter();
    ssize_t BeginPage();
    ssize_t EndPage();
    void AdvancePaper(int rows);
    // A page of rows: ESC ( b 01, CR, then writeLines(y) for each row that hasLines(y),
    // with the paper advanced over the rows without, the final advance, FF.
    void WritePage(int32 rows, const std::function<bool(int32 y)>& hasLines,
                   const std::function<void(int32 y)>& writeLines);
    // One raster line of the black plane: ESC ( A, the plane byte, the line, CR.
    void WriteRasterLine(const unsigned char* line, int length);
    // The same for the plane of that letter ('K', 'C', 'M' or 'Y').
    void WriteRasterLine(char plane, const unsigned char* line, int length);

private:
    BDataIO* fStream;
    status_t fStatus;
};
