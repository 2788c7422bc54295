/*
 * Forwards each write to the PAPPL device, turning any negative result into B_IO_ERROR.
 */
#include "DeviceStream.h"

#include <pappl/pappl.h>

DeviceStream::DeviceStream(pappl_device_t* device) : fDevice(device) {}

ssize_t DeviceStream::Write(const void* buffer, size_t size)
{
    const ssize_t written = papplDeviceWrite(fDevice, buffer, size);
    return written < 0 ? ssize_t(B_IO_ERROR) : written;
}
