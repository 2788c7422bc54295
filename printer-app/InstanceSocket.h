#pragma once

#include <string>

// The local socket through which PAPPL's subcommands reach a running server: one per
// instance, in the folder "socket" of its state directory, so that instances with their own
// state never take each other's. PAPPL serves whoever reaches the socket as an
// administrator, so the folder lets in only those who may administer: its owner, the user
// the server runs as, and, for a server run by root, the administrators' group.
class InstanceSocket
{
public:
    // Points PAPPL's subcommands and server at the socket of the instance the command line
    // names with `-o state-directory=PATH` (else `defaultState`), before PAPPL reads it.
    static void Select(int argc, char* argv[], const std::string& defaultState);

    // Makes the socket's folder of `state` with the access above; false with `error` filled
    // when it cannot.
    static bool Prepare(const std::string& state, const std::string& adminGroup,
                        std::string& error);
};
