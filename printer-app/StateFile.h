#pragma once

#include <mutex>
#include <string>
#include <vector>

#include <pappl/pappl.h>

#include <SupportDefs.h>

#include "SavedState.h"

// The system's printers, jobs and settings in a file of the state directory. A save is
// written whole beside the file, synced and renamed over it, so a failed save leaves the
// last good state where it was and is reported. A load checks the file first: a damaged one
// is refused and left as it is, and what PAPPL 1.3.1 restores wrongly after the server was
// killed (see SavedState) is mended on the way in.
class StateFile
{
public:
    // A save that must leave room for the state to grow by a printer.
    enum class Room { Exact, ForPrinter };

    StateFile(std::string path, std::string spool);

    // Restores the system from the file, when there is one, and takes the system's save
    // callback and a timer, which save to this file and start the restored jobs. B_BAD_DATA (with
    // what is wrong in *error) for a damaged file, an error code for one that cannot be read.
    status_t Open(pappl_system_t* system, std::string* error);

    // Saves the system's state; false, logged, when it could not be saved whole.
    bool Save(pappl_system_t* system, Room room = Room::Exact);
    // The state's part of the system's event callback.
    void Event(pappl_system_t* system, pappl_event_t event);

private:
    static bool SaveCallback(pappl_system_t* system, void* data);
    static bool StartRestoredJobs(pappl_system_t* system, void* data);
    static bool WakeToSave(pappl_system_t* system, void* data);

    status_t Restore(pappl_system_t* system, std::string* error);
    std::vector<std::string> SpoolFiles() const;
    // Removes from the job attribute files of SPOOL what PAPPL adds again, and lists the
    // jobs that ask to be held in spool->held.
    void MendJobAttributes(pappl_system_t* system, SavedState::Spool* spool);

    std::mutex fLock;
    std::string fPath;
    std::string fSpool;
};
