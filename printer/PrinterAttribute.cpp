/*
 * Reads one text attribute into a fixed buffer. The length is tested before its cast to size_t,
 * where an error code would become huge.
 */
#include "PrinterAttribute.h"

#include <cstring>

#include <Node.h>
#include <TypeConstants.h>

std::string read_printer_attribute(const BNode* printer_node, const char* name)
{
    if (printer_node == nullptr)
        return std::string();
    char buffer[kMaxPrinterAttributeLength];
    ssize_t length = printer_node->ReadAttr(name, B_STRING_TYPE, 0, buffer, sizeof(buffer));
    if (length <= 0)
        return std::string();
    return std::string(buffer, strnlen(buffer, size_t(length)));
}
