#pragma once

#include <OS.h>
#include <SupportDefs.h>

class BDataIO;
class BFile;
class BMessage;
class BNode;

// The printer object a hook builds for one operation. The generic printer prints nothing:
// it shows one alert per page. Subclasses override the destructor and PrintPage only.
class Printer
{
public:
    typedef BDataIO* (*InitTransportFunction)(BMessage* message);
    // B_OK when the stream's last bytes reached the port, else the transport's error.
    typedef status_t (*ExitTransportFunction)();

    Printer();
    virtual ~Printer();
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    virtual status_t PrintJob(BFile* spool_file, BNode* printer_node, BMessage* message);
    virtual status_t PrintPage(BFile* spool_file, BMessage* job_settings, int32 page,
                               int32 page_count);
    virtual status_t PrinterSetup(char* printer_name);
    virtual status_t PageSetup(BMessage* settings);
    virtual status_t JobSetup(BMessage* settings);

    status_t OpenTransport(BNode* printer_node);
    // B_ERROR when no transport is loaded; otherwise what exit_transport returns.
    status_t CloseTransport();

    BDataIO* transport_stream = nullptr; // owned by the transport add-on
    uint32 device_xres = 0;
    uint32 device_yres = 0;
    image_id transport_image = 0;
    InitTransportFunction init_transport_fn = nullptr;
    ExitTransportFunction exit_transport_fn = nullptr;

private:
    void UnloadFailedTransport();
};
