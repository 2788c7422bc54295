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

private:
    pappl_device_t* fDevice;
};
