/*
 * Builds a temporary tree with a system half and a home half and points environment variables at
 * it, so that code reading them works inside the tree. The member helpers fill it with models,
 * printer directories, attributes and transports, and read back the recording log. The object has
 * to exist before the code under test reads the variables, and because the environment is shared
 * by the whole process, two live objects would disturb each other.
 */
#include "DriverTestRoot.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

#include <Message.h>
#include <Node.h>

namespace fs = std::filesystem;

DriverTestRoot::DriverTestRoot()
{
    // mkdtemp replaces the X's in place, so it needs a writable string rather than a literal.
    std::string pattern = (fs::temp_directory_path() / "stipple-driver-XXXXXX").string();
    root = mkdtemp(pattern.data());
    for (const char* dir : {"system/add-ons/Print/transport", "system/etc/bubblejet",
                            "home/add-ons/Print/transport", "home/settings/printers"})
        fs::create_directories(fs::path(root) / dir);
    setenv("STIPPLE_SYSTEM_ROOT", System("").c_str(), 1);
    setenv("STIPPLE_HOME", Home("").c_str(), 1);
    setenv("STIPPLE_DISPLAY", "headless", 1);
    setenv("STIPPLE_RECORDING_LOG", (root + "/recording.log").c_str(), 1);
}

DriverTestRoot::~DriverTestRoot()
{
    // The error_code overload does not report a failed removal by throwing, which from a
    // destructor would end the program.
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

std::string DriverTestRoot::System(const std::string& relative) const
{
    return root + "/system/" + relative;
}

std::string DriverTestRoot::Home(const std::string& relative) const
{
    return root + "/home/" + relative;
}

void DriverTestRoot::WriteModel(const std::string& name, const std::string& contents) const
{
    write_file(System("etc/bubblejet/") + name, contents);
}

std::string DriverTestRoot::MakePrinter(const std::string& name) const
{
    std::string path = Home("settings/printers/") + name;
    fs::create_directories(path);
    return path;
}

void DriverTestRoot::SetAttribute(const std::string& path, const char* name,
                                  const std::string& value, Terminator terminator)
{
    BNode node(path.c_str());
    ASSERT_EQ(node.InitCheck(), B_OK) << path;
    // "BJC-210" is written as 7 bytes, or as 8 with kNul; c_str() guarantees that the eighth byte
    // is there to read.
    size_t length = value.size() + (terminator == Terminator::kNul ? 1 : 0);
    ASSERT_EQ(node.WriteAttr(name, B_STRING_TYPE, 0, value.c_str(), length), ssize_t(length));
}

std::string DriverTestRoot::Attribute(const std::string& path, const char* name)
{
    BNode node(path.c_str());
    char value[1024];
    ssize_t length = node.ReadAttr(name, B_STRING_TYPE, 0, value, sizeof(value));
    return length < 0 ? std::string("<none>") : std::string(value, size_t(length));
}

void DriverTestRoot::InstallTransport(const std::string& built_path, AddOnPlace place,
                                      const std::string& name) const
{
    std::string dir = place == AddOnPlace::kUser ? Home("add-ons/Print/transport/")
                                                 : System("add-ons/Print/transport/");
    fs::copy_file(built_path, dir + name, fs::copy_options::overwrite_existing);
}

std::string DriverTestRoot::MakeRecordingPrinter(const std::string& name,
                                                 const std::string& model) const
{
    InstallTransport(recording_transport_path("Recording"), AddOnPlace::kSystem, "Recording");
    std::string printer = MakePrinter(name);
    SetAttribute(printer, "transport", "Recording");
    // Without a model the attribute is left alone, so a model already stored on an existing
    // printer directory survives this call.
    if (!model.empty())
        SetAttribute(printer, "printer_model", model);
    return printer;
}

std::vector<std::string> DriverTestRoot::Recorded() const
{
    // With no log file the stream yields no lines and the result is empty.
    std::vector<std::string> lines;
    std::ifstream log(root + "/recording.log");
    for (std::string line; std::getline(log, line);)
        lines.push_back(line);
    return lines;
}

void DriverTestRoot::ClearRecorded() const
{
    std::error_code ignored;
    fs::remove(root + "/recording.log", ignored);
}

std::string built_driver_path()
{
    return STIPPLE_BUILD_DIR "/lib/stipple/add-ons/Print/bjc-driver";
}

std::string built_transport_path(const std::string& name)
{
    return STIPPLE_BUILD_DIR "/lib/stipple/add-ons/Print/transport/" + name;
}

std::string recording_transport_path(const std::string& name)
{
    return RECORDING_TRANSPORT_DIR "/" + name;
}

void write_file(const std::string& path, const std::string& contents)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << contents;
}

std::string read_file(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

std::string spool_bytes(int32 page_count, const BMessage& job_settings,
                        const std::string& page_records)
{
    // Bytes 0 to 3 hold the tag, bytes 4 to 7 the page count in host byte order, and the remaining
    // 20 stay zero. The flattened settings therefore start at offset 28.
    std::string bytes(28, '\0');
    std::memcpy(bytes.data(), "SPL0", 4);
    std::memcpy(bytes.data() + 4, &page_count, sizeof(page_count));
    std::string flat(size_t(job_settings.FlattenedSize()), '\0');
    job_settings.Flatten(flat.data(), ssize_t(flat.size()));
    return bytes + flat + page_records;
}
