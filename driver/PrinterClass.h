#pragma once

#include <SupportDefs.h>

class BNode;

// Class ids of the printer classes. Any other id, kNoPrinterClass above all, builds the
// generic Printer.
enum : int32 {
    kNoPrinterClass = 0,
    kBJ130eClass = 1,
    kBJCClass = 2,
};

// A row of g_supported_printer_classes; the table ends at the row whose name is null.
struct supported_printer_class {
    int32 class_id;
    const char* class_name;
};

extern "C" __attribute__((visibility("default")))
const supported_printer_class g_supported_printer_classes[];

// The class that serves the printer whose spool directory is printer_node: its
// "printer_model" attribute names a model description file in the "bubblejet" directory of
// the system etc directory, whose first line reads "class NAME". Every failure gives
// kNoPrinterClass.
int32 get_printer_class(const BNode* printer_node);
