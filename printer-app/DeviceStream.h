#pragma once

#include <DataIO.h>

typedef struct _pappl_device_s pappl_device_t;

// The printer's device as PAPPL opened it for a job (usb://, socket://, file:), as a byte
// sink for the command writer. Reading is not offered: the BJC printers answer nothing.
class DeviceStream : public BDataIO
{
public:
    explicit DeviceStream(pappl_device_t* device);

    // The device's result: the whole buffer, or B_IO_ERROR when it failed.
    ssize_t Write(const void* buffer, size_t size) override;

    // Sends what PAPPL still holds in its buffer and checks that every byte written reached
    // the device: B_OK, or B_IO_ERROR when some did not.
    status_t Flush();

private:
    pappl_device_t* fDevice;
    // PAPPL keeps the last bytes written in a buffer of its own and sends them only when the
    // device is closed, after the job is done, without a word of a failure; its count of the
    // bytes that reached the device tells.
    size_t fDeliveredBefore;
    size_t fWritten = 0;
};
