#pragma once

#include <string>

#include <pappl/pappl.h>

// PAPPL 1.3.1 stops a printer whose device cannot be opened with no more than "paused" in
// printer-state-reasons and the cause in its log; its printer-state-message is one of three
// fixed texts no application can set. While a printer with jobs is stopped, its file: or
// socket: device is looked at every few seconds, without a byte written to it: one that
// cannot be reached adds "offline" to the printer's reasons and the cause to the message of
// its waiting job; one that can be reached again clears the reason.
class DeviceWatch
{
public:
    static void Install(pappl_system_t* system);

    // Whether the device of uri can be reached, as far as can be seen without writing to
    // it; why says what is wrong when it cannot. Devices of other schemes are taken to be
    // there.
    static bool IsReachable(const char* uri, std::string* why);

private:
    static bool Check(pappl_system_t* system, void* data);
    static void CheckPrinter(pappl_printer_t* printer, void* data);
};
