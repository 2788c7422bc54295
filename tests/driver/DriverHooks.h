#pragma once

#include <OS.h>

class BFile;
class BMessage;
class BNode;

// The driver add-on as the print server sees it: loaded from the build's system root, its
// hooks looked up by name.
class DriverHooks
{
public:
    DriverHooks();
    ~DriverHooks();
    DriverHooks(const DriverHooks&) = delete;
    DriverHooks& operator=(const DriverHooks&) = delete;

    image_id image;
    BMessage* (*take_job)(BFile* spool_file, BNode* printer_node, BMessage* message) = nullptr;
    BMessage* (*config_page)(BNode* printer_node, BMessage* settings) = nullptr;
    BMessage* (*config_job)(BNode* printer_node, BMessage* settings) = nullptr;
    char* (*add_printer)(char* printer_name) = nullptr;
};
