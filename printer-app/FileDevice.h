#pragma once

#include <string>

// The printers' `file:` devices, in place of PAPPL's own: refused unless the administrator
// names a folder that may hold them (`-o file-device-folder=PATH`, as CUPS's FileDevice),
// and then only inside it, its real path, whichever way the printer was added. A device is
// an existing regular file of one link, which each job is added to the end of, or a folder
// in which each job makes a new file named after the job.
class FileDevice
{
public:
    // Puts the scheme in place of PAPPL's, with the folder file devices may be in; none
    // when `folder` is empty.
    static void Install(const std::string& folder);

    // Whether `uri` may be a device: for a file: URI, the checks a job's opening makes.
    // Fills `why` when it may not.
    static bool IsAllowed(const char* uri, std::string& why);
};
