#pragma once

#include <sys/types.h>

#include "printer/Printer.h"

class BBitmap;

// The Canon BJ130e at 180 dots per inch. It cannot print: every page fails.
class BJ130e : public Printer
{
public:
    BJ130e();
    ~BJ130e() override;

    status_t PrintPage(BFile* spool_file, BMessage* job_settings, int32 page,
                       int32 page_count) override;

    int InitPrinter();
    // Writes nothing; -1 without an open transport.
    int ExitPrinter();
    ssize_t BeginPage();
    ssize_t EndPage();
    ssize_t WriteHiLo(int value);
    ssize_t WriteLoHi(int value);

    BBitmap* page_bitmap = nullptr;
};
