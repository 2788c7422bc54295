#pragma once

#include <pappl/pappl.h>

// What one IPP request may carry: at most 512 attributes, 64 KiB of them. PAPPL 1.3.1 takes
// any number and keeps a job's with the job after it ends, 100 ended jobs a printer, so a
// client could leave many megabytes behind with each job. The program's own ippRead
// (IppRead.cpp) measures each request the server reads; one beyond the limits loses its
// attributes and comes to the system's operation callback as an operation of its own,
// which Respond() refuses with client-error-request-entity-too-large.
class RequestLimits
{
public:
    // The server measures the requests it reads; a client's responses are not measured.
    static void Enable();
    // Measures a request as read; one beyond the limits is made the refused operation.
    static void Check(ipp_t* request);
    // Answers the refused operation; false for any other.
    static bool Respond(pappl_client_t* client);
};
