#pragma once

#include <string>

// Takes over standard error while it lives and keeps what is written to it: poppler
// reports every flaw of a PDF there, and the kit writes the alerts it answers by itself
// there, while the host's own message says what matters in one line. One redirect holds
// standard error at a time: one made while another lives, on any thread, changes nothing,
// and what is written meanwhile goes to the one that holds it.
class StandardErrorRedirect
{
public:
    StandardErrorRedirect();
    // Standard error comes back; what was written meanwhile is dropped unless taken.
    ~StandardErrorRedirect();
    StandardErrorRedirect(const StandardErrorRedirect&) = delete;
    StandardErrorRedirect& operator=(const StandardErrorRedirect&) = delete;

    // Gives standard error back and returns what was written to it (at most 64 KiB); empty
    // for a redirect that did not hold it.
    std::string Release();

private:
    int fSaved = -1;
    int fCapture = -1;
};
