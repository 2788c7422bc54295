/*
 * Sets 180 dots per inch and passes page marks and 16-bit values to a BJCCommandWriter made anew
 * for each call, so a write error in one call does not block the next.
 */
#include "BJ130e.h"

#include <Bitmap.h>

#include "pipeline/BJCCommandWriter.h"

BJ130e::BJ130e()
{
    device_xres = 180;
    device_yres = 180;
}

BJ130e::~BJ130e()
{
    delete page_bitmap;
    // ExitPrinter checks the stream, so it runs before CloseTransport.
    if (transport_stream != nullptr) {
        ExitPrinter();
        CloseTransport();
    }
}

status_t BJ130e::PrintPage(BFile*, BMessage*, int32, int32)
{
    return -1;
}

int BJ130e::InitPrinter()
{
    return 0;
}

int BJ130e::ExitPrinter()
{
    return transport_stream != nullptr ? 0 : -1;
}

ssize_t BJ130e::BeginPage()
{
    return BJCCommandWriter(transport_stream).BeginPage();
}

ssize_t BJ130e::EndPage()
{
    return BJCCommandWriter(transport_stream).EndPage();
}

ssize_t BJ130e::WriteHiLo(int value)
{
    return BJCCommandWriter(transport_stream).WriteHiLo(value);
}

ssize_t BJ130e::WriteLoHi(int value)
{
    return BJCCommandWriter(transport_stream).WriteLoHi(value);
}
