#pragma once

#include <string>
#include <vector>

#include <SupportDefs.h>

class BMessage;

enum class AddOnPlace { kUser, kSystem };
enum class Terminator { kNone, kNul };

// A system root and a user home of their own for one test, in a temporary directory that
// goes away with the object. The environment points the kit at them, at the headless
// display, and the recording transport at its log.
class DriverTestRoot
{
public:
    DriverTestRoot();
    ~DriverTestRoot();
    DriverTestRoot(const DriverTestRoot&) = delete;
    DriverTestRoot& operator=(const DriverTestRoot&) = delete;

    std::string System(const std::string& relative) const;
    std::string Home(const std::string& relative) const;

    // The model directory's file for a model.
    void WriteModel(const std::string& name, const std::string& contents) const;
    // A printer spool directory under the user settings; returns its path.
    std::string MakePrinter(const std::string& name) const;
    // A 'CSTR' attribute, written with or without a terminating NUL.
    static void SetAttribute(const std::string& path, const char* name, const std::string& value,
                             Terminator terminator = Terminator::kNone);
    static std::string Attribute(const std::string& path, const char* name);

    // Copies a transport add-on built by the tests or the build into Print/transport of the
    // user's or the system's add-ons, under the given name.
    void InstallTransport(const std::string& built_path, AddOnPlace place,
                          const std::string& name) const;
    // A printer that prints through the recording transport, installed as "Recording".
    std::string MakeRecordingPrinter(const std::string& name,
                                     const std::string& model = std::string()) const;
    // The lines the recording transport logged so far.
    std::vector<std::string> Recorded() const;
    void ClearRecorded() const;

private:
    std::string root;
};

// Where the build staged the driver add-on and the transports, and where the tests' own
// recording transports are.
std::string built_driver_path();
std::string built_transport_path(const std::string& name);
std::string recording_transport_path(const std::string& name);

void write_file(const std::string& path, const std::string& contents);
std::string read_file(const std::string& path);

// A spool file as the print server writes it: a 28-byte header holding page_count, the job
// settings flattened, then the page records as given.
std::string spool_bytes(int32 page_count, const BMessage& job_settings,
                        const std::string& page_records = std::string());
