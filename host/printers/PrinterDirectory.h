#pragma once

#include "catalog/PrinterModel.h"

#include <memory>
#include <string>
#include <vector>

#include <Node.h>
#include <SupportDefs.h>

class BMessage;
struct PrinterModel;

// A printer: its spool directory, "printers/NAME" in the user settings directory, with the
// attributes the driver and the transports read and the page and job settings the host
// keeps beside them (docs/formats.md, "Printer settings").
class PrinterDirectory
{
public:
    enum class Settings { Page, Job };

    // Where the File transport writes when no address was given.
    static constexpr const char* kDefaultOutput = "output.bj";

    // A name is one path component: not empty, not "." or "..", no '/', no control
    // character, at most 255 bytes. The reason is left in *reason when it is not.
    static bool IsValidName(const std::string& name, std::string* reason);
    // The directory holding every printer's spool directory.
    static status_t PrintersPath(std::string* path);
    // The names of the printers, sorted.
    static status_t ListNames(std::vector<std::string>* names);

    explicit PrinterDirectory(std::string name);

    // Makes the spool directory (mode 0700), and the settings directories above it when
    // they are missing; B_FILE_EXISTS when the printer exists already.
    status_t Create();
    // B_ENTRY_NOT_FOUND when there is no such printer.
    status_t Open();
    // Removes the files the host keeps there and the directory itself; a directory that
    // holds anything else is left as it is (B_DIRECTORY_NOT_EMPTY).
    status_t Remove();

    const std::string& Name() const { return fName; }
    const std::string& Path() const { return fPath; }
    BNode* Node() { return &fNode; }

    // String attributes of type 'CSTR', written without a terminating NUL.
    status_t WriteAttribute(const char* attribute, const std::string& value);
    // "" when the attribute is missing.
    std::string ReadAttribute(const char* attribute) const;

    // Where a job's spool file is made (TemporaryFile), and the removal of those whose job
    // died without removing its own (killed, or the machine went down).
    std::string JobFilePrefix() const;
    void RemoveAbandonedJobs() const;

    // Whether the driver prints for the printer's model: the model names a file of the model
    // directory whose class is the BJC class. Any other printer takes a job and prints
    // nothing of it, so a job is refused first, with the reason in *problem. The model is
    // left in *model when one is given.
    status_t CheckModel(std::string* problem, PrinterModel* model = nullptr) const;

    // B_ENTRY_NOT_FOUND when none are stored. Settings that cannot be read, or are not
    // the settings the host stores, are an error with the reason in *problem; a FIFO or a
    // device in the file's place is one too, and never blocks.
    status_t ReadSettings(Settings which, BMessage* settings, std::string* problem) const;
    std::string SettingsPath(Settings which) const;
    status_t WriteSettings(Settings which, const BMessage& settings);

private:
    static bool IsHostFile(const std::string& name);

    std::string fName;
    std::string fPath;
    BNode fNode;
};
