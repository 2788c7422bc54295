#pragma once

#include <string>

#include "FdStream.h"

class BDataIO;
class BMessage;

// What the add-ons share behind init_transport and exit_transport. An add-on has one stream
// at a time: exit_transport takes no argument to say which one to close.

// Opens the descriptor for an address, or returns -1.
typedef int (*OpenAddressFunction)(const std::string& address);

// init_transport: the stream to the address named by the init message, or null when the
// address is missing, does not open, or a stream of this add-on is already open.
BDataIO* open_transport_stream(const BMessage* init_message, OpenAddressFunction open_address,
                               FdKind kind);
// exit_transport: flushes, closes and deletes the open stream, if any.
void close_transport_stream();
