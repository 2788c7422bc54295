#pragma once

#include <SupportDefs.h>

// What a print host, the driver add-on and the transport add-ons say to each other: the
// `what` codes of their messages and the names of the printer spool directory's attributes.

enum : uint32 {
    B_PRINT_REPLY_OK = four_char_code("okok"),     // a driver hook succeeded
    B_PRINT_REPLY_FAILED = four_char_code("baad"), // take_job: the job failed
    B_TRANSPORT_INIT = four_char_code("TRIN"),     // the message init_transport receives
};

// The field of the B_TRANSPORT_INIT message that holds the spool directory's path.
inline constexpr const char* B_TRANSPORT_PRINTER_FILE = "printer_file";

// The printer classes a model description file names: the BJC printers, which print raster,
// and the BJ-130e, whose printer refuses every job.
inline constexpr const char* B_BJC_PRINTER_CLASS = "bjc";
inline constexpr const char* B_BJ130E_PRINTER_CLASS = "bj130e";

// Text attributes of a printer's spool directory, of type B_STRING_TYPE.
inline constexpr const char* B_PRINTER_MODEL_ATTR = "printer_model"; // the model's name
inline constexpr const char* B_PRINTER_TRANSPORT_ATTR = "transport"; // the add-on's file name
inline constexpr const char* B_PRINTER_TRANSPORT_ADDRESS_ATTR =
    "transport_address"; // where it sends
