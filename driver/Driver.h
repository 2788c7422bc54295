#pragma once

#include <memory>

class BFile;
class BMessage;
class BNode;
class Printer;

#define STIPPLE_DRIVER_EXPORT __attribute__((visibility("default")))

// The hooks the print server calls. Each builds a printer object, asks it for one
// operation and deletes it again; nothing outlives the call.
extern "C" {
// Prints the spooled job; the reply's `what` is 'okok' or 'baad', never null.
STIPPLE_DRIVER_EXPORT BMessage* take_job(BFile* spool_file, BNode* printer_node, BMessage* message);
// Return an edited copy of settings with `what` 'okok', or null when the user cancels. The
// caller's message is never changed.
STIPPLE_DRIVER_EXPORT BMessage* config_page(BNode* printer_node, BMessage* settings);
STIPPLE_DRIVER_EXPORT BMessage* config_job(BNode* printer_node, BMessage* settings);
// Lets the user choose the model of a new printer; printer_name itself on success, else null.
STIPPLE_DRIVER_EXPORT char* add_printer(char* printer_name);
}

// The printer object of the class that serves printer_node (see get_printer_class).
std::unique_ptr<Printer> instanciate_driver(const BNode* printer_node);
