/*
 * Keeps each printer as a directory under "printers" in the user settings: attributes on the
 * directory's node, settings as flattened messages in files, spool files of jobs beside them.
 * Create or Open has to succeed first, since they set fPath and fNode, on which the other member
 * functions build. Settings are written to a temporary file and renamed into place, and are
 * checked for size, form and content when read back. IsHostFile knows the names of the files made
 * here, and Remove deletes no others.
 */
#include "PrinterDirectory.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <DataIO.h>
#include <Directory.h>
#include <Entry.h>
#include <File.h>
#include <FindDirectory.h>
#include <Message.h>
#include <Path.h>
#include <PrintAddOnDefs.h>

#include "catalog/ModelFiles.h"
#include "catalog/PrinterModel.h"

#include "host/files/TemporaryFile.h"
#include "host/spool/JobSettings.h"

namespace
{

constexpr size_t kMaxAttributeBytes = 512;
// A settings message larger than this is not one the host wrote.
constexpr off_t kMaxSettingsBytes = 1 << 20;

// The whole of a settings file, refusing anything but a regular file of a sane size.
status_t read_settings_file(int fd, std::vector<char>* bytes, std::string* problem)
{
    struct stat st;
    if (fstat(fd, &st) != 0) {
        *problem = strerror(errno);
        return status_from_errno(errno);
    }
    if (S_ISDIR(st.st_mode)) {
        *problem = "it is a directory";
        return B_IS_A_DIRECTORY;
    }
    if (!S_ISREG(st.st_mode)) {
        *problem = "it is not a regular file";
        return B_BAD_DATA;
    }
    if (st.st_size > kMaxSettingsBytes) {
        *problem = "it is larger than any settings (" + std::to_string(st.st_size) + " bytes)";
        return B_BAD_DATA;
    }
    // One byte more than the size, to see a file that grew meanwhile.
    bytes->resize(size_t(st.st_size) + 1);
    size_t got = 0;
    // A read may return less than asked, so it goes on until the end of the file or a full buffer.
    // For a size of 100 the buffer holds 101 bytes: 101 read means the file grew and is refused,
    // while 60 read means it shrank, and the 60 go on to be judged by Unflatten.
    while (got < bytes->size()) {
        ssize_t n = read(fd, bytes->data() + got, bytes->size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *problem = strerror(errno);
            return status_from_errno(errno);
        }
        if (n == 0)
            break;
        got += size_t(n);
    }
    if (got > size_t(st.st_size)) {
        *problem = "it changed while it was read";
        return B_BAD_DATA;
    }
    bytes->resize(got);
    return B_OK;
}

// Spool files of jobs: the prefix of their temporary names.
constexpr const char* kJobFilePrefix = "job-";

const char* settings_file_name(PrinterDirectory::Settings which)
{
    return which == PrinterDirectory::Settings::Page ? "page_settings" : "job_settings";
}

} // namespace

bool PrinterDirectory::IsValidName(const std::string& name, std::string* reason)
{
    // The cast to uint8 matters where char is signed: the bytes of a UTF-8 letter such as "é"
    // would be negative there and count as control characters. The length is counted in bytes, not
    // letters.
    if (name.empty())
        *reason = "a printer name cannot be empty";
    else if (name == "." || name == "..")
        *reason = "a printer cannot be called \"" + name + "\"";
    else if (name.find('/') != std::string::npos)
        *reason = "a printer name cannot hold a '/'";
    else if (std::any_of(name.begin(), name.end(), [](char c) { return uint8(c) < 0x20; }))
        *reason = "a printer name cannot hold control characters";
    else if (name.size() > 255)
        *reason = "a printer name is at most 255 bytes long";
    else
        return true;
    return false;
}

status_t PrinterDirectory::PrintersPath(std::string* path)
{
    BPath settings;
    status_t status = find_directory(B_USER_SETTINGS_DIRECTORY, &settings);
    if (status != B_OK)
        return status;
    if ((status = settings.Append("printers")) != B_OK)
        return status;
    *path = settings.Path();
    return B_OK;
}

status_t PrinterDirectory::ListNames(std::vector<std::string>* names)
{
    names->clear();
    std::string printers;
    if (status_t status = PrintersPath(&printers); status != B_OK)
        return status;
    BDirectory directory(printers.c_str());
    // No printer was ever made for this user when the directory is missing, so the list is empty
    // and that is no error.
    if (directory.InitCheck() == B_ENTRY_NOT_FOUND)
        return B_OK;
    if (directory.InitCheck() != B_OK)
        return directory.InitCheck();
    BEntry entry;
    while (directory.GetNextEntry(&entry) == B_OK) {
        char name[B_FILE_NAME_LENGTH];
        if (entry.GetName(name) == B_OK && entry.IsDirectory())
            names->push_back(name);
    }
    std::sort(names->begin(), names->end());
    return B_OK;
}

PrinterDirectory::PrinterDirectory(std::string name) : fName(std::move(name)) {}

status_t PrinterDirectory::Create()
{
    std::string printers;
    if (status_t status = PrintersPath(&printers); status != B_OK)
        return status;
    if (status_t status = create_directory(printers.c_str(), 0700); status != B_OK)
        return status;
    fPath = printers + "/" + fName;
    // Plain mkdir, because it fails when the directory exists: of two processes making the same
    // printer only one succeeds, and an existing printer is never taken over.
    if (mkdir(fPath.c_str(), 0700) != 0)
        return status_from_errno(errno);
    return fNode.SetTo(fPath.c_str());
}

status_t PrinterDirectory::Open()
{
    std::string printers;
    if (status_t status = PrintersPath(&printers); status != B_OK)
        return status;
    fPath = printers + "/" + fName;
    struct stat st;
    // lstat does not follow a symbolic link, so a link in the printer's place is refused with
    // B_NOT_A_DIRECTORY even when it leads to a directory.
    if (lstat(fPath.c_str(), &st) != 0)
        return status_from_errno(errno);
    if (!S_ISDIR(st.st_mode))
        return B_NOT_A_DIRECTORY;
    return fNode.SetTo(fPath.c_str());
}

// The host's files go first, then the directory. Foreign files are skipped, and it is rmdir that
// notices them: it fails on a directory that is not empty, and its error becomes the result.
status_t PrinterDirectory::Remove()
{
    fNode.Unset();
    DIR* directory = opendir(fPath.c_str());
    if (directory == nullptr)
        return status_from_errno(errno);
    status_t status = B_OK;
    while (dirent* entry = readdir(directory)) {
        if (!IsHostFile(entry->d_name))
            continue;
        // The first error is kept and the loop goes on to the other files; rmdir is then not
        // tried.
        if (unlinkat(dirfd(directory), entry->d_name, 0) != 0 && status == B_OK)
            status = status_from_errno(errno);
    }
    closedir(directory);
    if (status == B_OK && rmdir(fPath.c_str()) != 0)
        status = status_from_errno(errno);
    return status;
}

bool PrinterDirectory::IsHostFile(const std::string& name)
{
    for (Settings which : {Settings::Page, Settings::Job}) {
        std::string settings = settings_file_name(which);
        // For the page settings this takes "page_settings", "page_settings.new" and the temporary
        // names WriteSettings makes from "page_settings.". The prefix here and the one there must
        // stay the same, or a leftover temporary file would count as foreign and keep Remove from
        // finishing.
        if (name == settings || name == settings + ".new" ||
            TemporaryFile::IsNameOf(name, settings + "."))
            return true;
    }
    // Spool files of jobs cut short, and the default output of the File transport.
    return TemporaryFile::IsNameOf(name, kJobFilePrefix) || name == kDefaultOutput;
}

std::string PrinterDirectory::JobFilePrefix() const
{
    return fPath + "/" + kJobFilePrefix;
}

void PrinterDirectory::RemoveAbandonedJobs() const
{
    DIR* directory = opendir(fPath.c_str());
    if (directory == nullptr)
        return;
    while (dirent* entry = readdir(directory)) {
        // Both tests are needed: the name alone would also match the spool file of a job still
        // running. A file that cannot be removed is passed over, as the caller gets no status.
        if (TemporaryFile::IsNameOf(entry->d_name, kJobFilePrefix) &&
            TemporaryFile::IsAbandoned(dirfd(directory), entry->d_name))
            unlinkat(dirfd(directory), entry->d_name, 0);
    }
    closedir(directory);
}

status_t PrinterDirectory::WriteAttribute(const char* attribute, const std::string& value)
{
    ssize_t written = fNode.WriteAttr(attribute, B_STRING_TYPE, 0, value.data(), value.size());
    if (written < 0)
        return status_t(written);
    // WriteAttr returns the number of bytes written, so a count short of the value is an error
    // too.
    return size_t(written) == value.size() ? B_OK : B_IO_ERROR;
}

std::string PrinterDirectory::ReadAttribute(const char* attribute) const
{
    char buffer[kMaxAttributeBytes];
    ssize_t length = fNode.ReadAttr(attribute, B_STRING_TYPE, 0, buffer, sizeof(buffer));
    // A missing attribute, a failed read and an empty value all give "", so callers cannot tell
    // them apart.
    if (length <= 0)
        return "";
    std::string value(buffer, size_t(length));
    // Values written by WriteAttribute have no terminating NUL, but one stored with it reads the
    // same: the five bytes "File\0" give "File". Without a NUL, find returns npos and the whole
    // value is taken.
    return value.substr(0, value.find('\0'));
}

status_t PrinterDirectory::CheckModel(std::string* problem, PrinterModel* printerModel) const
{
    std::string name = ReadAttribute(B_PRINTER_MODEL_ATTR);
    if (name.empty()) {
        *problem = "\"" + fName + "\" has no printer model";
        return B_ENTRY_NOT_FOUND;
    }
    BPath models;
    status_t status = find_model_directory(&models);
    PrinterModel model;
    std::string reason;
    if (status == B_OK)
        status = load_printer_model(models.Path(), name, &model, &reason);
    // A missing file and a damaged one are told apart by the status of the load. The class is
    // looked at only after a load that succeeded, and a wrong one turns B_OK into B_NOT_SUPPORTED.
    if (status == B_ENTRY_NOT_FOUND) {
        *problem = "the printer model \"" + name + "\" of \"" + fName +
                   "\" is not installed: " + models.Path() + " has no file of that name";
    } else if (status != B_OK) {
        *problem = "the printer model of \"" + fName + "\" is damaged: " + reason;
    } else if (model.printerClass != B_BJC_PRINTER_CLASS) {
        *problem = "the printer model \"" + name + "\" of \"" + fName + "\" is of the class \"" +
                   model.printerClass + "\", " +
                   (model.printerClass == B_BJ130E_PRINTER_CLASS
                        ? "which prints no raster graphics, and stipple prints nothing else"
                        : "which the driver does not know");
        status = B_NOT_SUPPORTED;
    }
    // The caller's model is filled on success only; after a failure it is as it was.
    if (status == B_OK && printerModel != nullptr)
        *printerModel = std::move(model);
    return status;
}

status_t PrinterDirectory::ReadSettings(Settings which, BMessage* settings,
                                        std::string* problem) const
{
    std::string path = SettingsPath(which);
    // Without O_NONBLOCK, opening a FIFO that has no writer would hang here, before
    // read_settings_file can refuse it.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // Having no stored settings is an ordinary case: *problem is left alone, and the caller goes
    // by the status.
    if (fd < 0 && errno == ENOENT)
        return B_ENTRY_NOT_FOUND;
    if (fd < 0) {
        *problem = strerror(errno);
        return status_from_errno(errno);
    }
    std::vector<char> bytes;
    status_t status = read_settings_file(fd, &bytes, problem);
    close(fd);
    if (status != B_OK)
        return status;
    BMemoryIO stream(bytes.data(), bytes.size());
    if (settings->Unflatten(&stream) != B_OK) {
        *problem = "it is cut short, or holds no settings";
        return B_BAD_DATA;
    }
    // Unflatten stops where the message ends, so the stream's position tells how much it used: a
    // message of 300 bytes in a file of 304 leaves 4 over and is refused.
    if (size_t(stream.Position()) != bytes.size()) {
        *problem = "it holds extra bytes after the settings";
        return B_BAD_DATA;
    }
    return JobSettings::Check(*settings, problem) ? B_OK : B_BAD_DATA;
}

status_t PrinterDirectory::WriteSettings(Settings which, const BMessage& settings)
{
    // Written beside the old file under a name of its own and renamed over it, so that a
    // failure keeps the old settings and writers at the same time do not meet.
    std::string path = SettingsPath(which);
    // The prefix is the full path of the settings file, so the temporary file lies in the same
    // directory and the rename never crosses file systems. On failure its destructor removes it.
    TemporaryFile temporary(path + ".");
    status_t status = temporary.InitCheck();
    if (status == B_OK) {
        // The block closes the file before the rename, so the new name appears only once the
        // writer is done with it.
        BFile file(temporary.Path().c_str(), B_WRITE_ONLY);
        status = file.InitCheck();
        if (status == B_OK)
            status = settings.Flatten(&file);
    }
    if (status == B_OK)
        status = temporary.RenameTo(path);
    return status;
}

std::string PrinterDirectory::SettingsPath(Settings which) const
{
    return fPath + "/" + settings_file_name(which);
}
