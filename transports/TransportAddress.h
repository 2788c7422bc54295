#pragma once

#include <string>

class BMessage;

// Where a transport sends the bytes: the "transport_address" attribute (type 'CSTR', with or
// without a terminating NUL) of the printer's spool directory, which the init message's
// "printer_file" names. "" when there is no such directory or attribute, or when the value
// is longer than any address can be.
std::string transport_address(const BMessage* init_message);
