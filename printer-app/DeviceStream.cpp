/*
 * Passes a job's bytes to PAPPL's device and, at the end, compares what was accepted with what the
 * device's own count says arrived.
 */
#include "DeviceStream.h"

#include <pappl/pappl.h>

namespace
{

size_t BytesDelivered(pappl_device_t* device)
{
    pappl_devmetrics_t metrics{};
    papplDeviceGetMetrics(device, &metrics);
    return metrics.write_bytes;
}

} // namespace

DeviceStream::DeviceStream(pappl_device_t* device)
    : fDevice(device), fDeliveredBefore(BytesDelivered(device))
{
}

ssize_t DeviceStream::Write(const void* buffer, size_t size)
{
    const ssize_t written = papplDeviceWrite(fDevice, buffer, size);
    if (written < 0)
        return B_IO_ERROR;
    fWritten += size_t(written);
    return written;
}

status_t DeviceStream::Flush()
{
    papplDeviceFlush(fDevice);
    // With 1000 bytes counted before the job and 300 written, only a count of 1300 passes.
    return BytesDelivered(fDevice) - fDeliveredBefore == fWritten ? B_OK : B_IO_ERROR;
}
