#pragma once

#include <chrono>
#include <string>

#include <SupportDefs.h>

#include "FdStream.h"

class BDataIO;
class BMessage;

// What the add-ons share behind init_transport and exit_transport. An add-on has one stream
// at a time: exit_transport takes no argument to say which one to close. Every failure is
// reported through a TransportTarget, so the print host can give its cause.

// Opens the non-blocking descriptor for the target's address, giving up on a printer that
// does not answer within the stall limit; -1 once the failure has been reported.
typedef int (*OpenAddressFunction)(const TransportTarget& target,
                                   std::chrono::milliseconds stall_limit);

// init_transport: the stream to the address named by the init message, or null when the
// address is missing, does not open, or a stream of this add-on is already open.
BDataIO* open_transport_stream(const char* transport, const BMessage* init_message,
                               OpenAddressFunction open_address, FdKind kind);
// exit_transport: flushes, closes and deletes the open stream, if any. B_OK when every byte
// went out, otherwise the stream's first error; B_OK too when nothing was open.
status_t close_transport_stream();
