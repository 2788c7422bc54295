#include "TransportAddress.h"

#include <cstring>

#include <Message.h>
#include <Node.h>
#include <PrintAddOnDefs.h>
#include <StorageDefs.h>

std::string transport_address(const BMessage* init_message)
{
    const char* printer_file = nullptr;
    if (init_message == nullptr ||
        init_message->FindString(B_TRANSPORT_PRINTER_FILE, &printer_file) != B_OK)
        return std::string();
    BNode spool_directory(printer_file);
    // One byte more than an address may have, to tell a long value from a cut one.
    char value[B_PATH_NAME_LENGTH + 1];
    ssize_t length = spool_directory.ReadAttr(B_PRINTER_TRANSPORT_ADDRESS_ATTR, B_STRING_TYPE, 0,
                                              value, sizeof(value));
    if (length <= 0 || size_t(length) == sizeof(value))
        return std::string();
    return std::string(value, strnlen(value, size_t(length)));
}
