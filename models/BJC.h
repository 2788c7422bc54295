#pragma once

#include <sys/types.h>
#include <vector>

#include "catalog/PrintChoices.h"
#include "pipeline/PrintMode.h"
#include "printer/Printer.h"

class BBitmap;

// Canon BJC printers at 360 dots per inch: each page is drawn into a 32-bit bitmap,
// halftoned to black and white, and sent as PackBits-coded raster lines of the black plane.
class BJC : public Printer
{
public:
    // media: the model's, each by the model's code for it; every medium by its usual code
    // when no model is known.
    explicit BJC(std::vector<MediaType> media = every_media_type());
    ~BJC() override;

    // Sends nothing and returns -1 when the page record is damaged, the job names a medium
    // the model does not take or a page buffer cannot be had; returns -1 after the page when a
    // write to the transport failed or fell short.
    status_t PrintPage(BFile* spool_file, BMessage* job_settings, int32 page,
                       int32 page_count) override;

    // The command layer; each piece goes to transport_stream in its own Write.
    int WriteCommand(unsigned char command, int length, const void* data);
    ssize_t WriteHiLo(int value);
    ssize_t WriteLoHi(int value);
    int InitPrinter();
    // The reset sequence; -1 without an open transport.
    ssize_t ExitPrinter();
    ssize_t BeginPage();
    ssize_t EndPage();
    int AdvancePaper(int rows);
    int AdvanceHead(int columns);

    // PackBits over length bytes into dst, which has room for
    // PackBits::MaxCompressedSize(length) bytes.
    static int CompressFrame(const unsigned char* src, int length, unsigned char* dst);
    // Packs a row of width pixels to one bit each and compresses it: 0 for a blank row,
    // -1 when the scratch line cannot be had.
    static int BuildScanLine(const unsigned char* row, int width, unsigned char* dst);
    // Reads one page record and draws it into a new page_bitmap.
    status_t RasterizePage(BFile* spool_file, BMessage* job_settings);

    BBitmap* page_bitmap = nullptr;

private:
    status_t SendPage(int32 page);
    // Whether the page is toned as it is drawn; a page printed in its grays is toned once
    // they are taken, as the CUPS filter tones its gray raster.
    bool TonesWhileDrawing() const;

    std::vector<MediaType> fMedia;
    // The medium, quality and tone of the job being printed, from its settings.
    PrintMode fMode;
};
