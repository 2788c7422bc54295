#include "StateFile.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include <Errors.h>

namespace
{

// Room kept free beside the state when a printer is added, well above what a printer adds.
constexpr size_t kPrinterRoom = 64 * 1024;

// Attributes PAPPL 1.3.1 adds to a job it restores, besides those of the job's attribute
// file, which holds them already: written back, a restored job would carry each twice.
constexpr const char* kRestoredJobAttributes[] = {
    "job-id", "job-name", "job-originating-user-name", "job-printer-uri", "job-uri", "job-uuid",
};

bool WriteAll(int fd, const std::string& data)
{
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t written = write(fd, data.data() + done, data.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += static_cast<size_t>(written);
    }
    return true;
}

bool ReadAll(int fd, std::string* data)
{
    char buffer[65536];
    for (;;) {
        const ssize_t count = read(fd, buffer, sizeof(buffer));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return false;
        if (count == 0)
            return true;
        data->append(buffer, static_cast<size_t>(count));
    }
}

// errno of reading the file at PATH into *data, 0 when it is read.
int ReadFile(const std::string& path, std::string* data)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const bool read = ReadAll(fd, data);
    const int error = errno;
    close(fd);
    return read ? 0 : error;
}

// Writes DATA whole in place of the file at PATH: into a new file beside it, where RESERVE
// more bytes must fit too, synced, renamed over PATH, and the directory synced, so PATH
// holds either its old contents or DATA. The errno of what failed, 0 when it is written.
int WriteWhole(const std::string& path, const std::string& data, size_t reserve)
{
    const std::string temporary = path + ".new";
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    bool written = WriteAll(fd, data);
    if (written && reserve > 0)
        written = WriteAll(fd, std::string(reserve, '\0')) && ftruncate(fd, data.size()) == 0;
    written = written && fsync(fd) == 0;
    int error = errno;
    if (close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written && rename(temporary.c_str(), path.c_str()) != 0) {
        written = false;
        error = errno;
    }
    if (!written) {
        unlink(temporary.c_str());
        return error;
    }
    const std::string directory = std::filesystem::path(path).parent_path().string();
    const int directoryFd =
        open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directoryFd >= 0) {
        fsync(directoryFd);
        close(directoryFd);
    }
    return 0;
}

// What papplSystemSaveState writes, read from the named pipe PIPE as PAPPL writes it, so what
// reaches the disk is known whole first. (PAPPL writes no file through a symbolic link, such as
// a file in memory's /proc/self/fd name.) The errno of what failed, EIO when PAPPL failed, 0
// when *text holds the state.
int CaptureState(pappl_system_t* system, const std::string& pipe, std::string* text)
{
    unlink(pipe.c_str());
    if (mkfifo(pipe.c_str(), 0600) != 0)
        return errno;
    // Both ends are opened here, so PAPPL's open() does not wait and the reader sees the end
    // of the state only once this end is closed, after PAPPL has written and closed its own.
    const int input = open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const int output = input >= 0 ? open(pipe.c_str(), O_WRONLY | O_CLOEXEC) : -1;
    if (output < 0) {
        const int error = errno;
        if (input >= 0)
            close(input);
        unlink(pipe.c_str());
        return error;
    }
    fcntl(input, F_SETFL, fcntl(input, F_GETFL) & ~O_NONBLOCK);
    bool read = false;
    std::thread reader([&] { read = ReadAll(input, text); });
    const bool saved = papplSystemSaveState(system, pipe.c_str());
    unlink(pipe.c_str());
    close(output);
    reader.join();
    close(input);
    return saved && read ? 0 : EIO;
}

// A file in memory, which PAPPL reads by a name of its own.
class MemoryFile
{
public:
    MemoryFile() : fFd(memfd_create("stipple-state", MFD_CLOEXEC)) {}
    ~MemoryFile()
    {
        if (fFd >= 0)
            close(fFd);
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    std::string Name() const { return "/proc/self/fd/" + std::to_string(fFd); }
    bool Read(std::string* data) const
    {
        return fFd >= 0 && lseek(fFd, 0, SEEK_SET) == 0 && ReadAll(fFd, data);
    }
    bool Write(const std::string& data) const
    {
        return fFd >= 0 && WriteAll(fFd, data) && lseek(fFd, 0, SEEK_SET) == 0;
    }

private:
    int fFd;
};

} // namespace

StateFile::StateFile(std::string path, std::string spool)
    : fPath(std::move(path)), fSpool(std::move(spool))
{
}

status_t StateFile::Open(pappl_system_t* system, std::string* error)
{
    const status_t status = Restore(system, error);
    if (status != B_OK)
        return status;
    papplSystemSetSaveCallback(system, SaveCallback, this);
    papplSystemAddTimerCallback(system, 0, 0, StartRestoredJobs, this);
    papplSystemAddTimerCallback(system, 0, 1, WakeToSave, this);
    return B_OK;
}

bool StateFile::Save(pappl_system_t* system, Room room)
{
    std::lock_guard lock(fLock);
    std::string text, problem;
    int error = CaptureState(system, fPath + ".pipe", &text);
    text = SavedState::Flatten(text);
    if (error == 0 && SavedState().Parse(text, &problem) != B_OK)
        error = EIO;
    if (error == 0) {
        text = std::string(SavedState::kHeader) + "\n" + text + SavedState::kSeal + "\n";
        error = WriteWhole(fPath, text, room == Room::ForPrinter ? kPrinterRoom : 0);
    }
    if (error != 0) {
        papplLog(system, PAPPL_LOGLEVEL_ERROR, "Cannot save the state to '%s': %s%s%s.",
                 fPath.c_str(), strerror(error), problem.empty() ? "" : ", ", problem.c_str());
        return false;
    }
    return true;
}

bool StateFile::SaveCallback(pappl_system_t* system, void* data)
{
    return static_cast<StateFile*>(data)->Save(system);
}

// A job is saved as soon as it is made, before its document arrives and before the client is
// answered, so a job accepted is never lost to a restart. PAPPL calls this event holding read
// locks of the system, the printer and the job, so the printer's job thread waits for the save;
// a second thread PAPPL 1.3.1 starts for the job then ends at once (JobThreads).
void StateFile::Event(pappl_system_t* system, pappl_event_t event)
{
    if (event & PAPPL_EVENT_JOB_CREATED)
        Save(system);
}

// PAPPL saves a change only when its run loop wakes, which may be half a minute away.
bool StateFile::WakeToSave(pappl_system_t*, void*)
{
    return true;
}

// PAPPL 1.3.1 starts a printer's pending jobs only when a new job arrives; a restored printer
// is resumed once the system runs, which starts them.
bool StateFile::StartRestoredJobs(pappl_system_t* system, void*)
{
    papplSystemIteratePrinters(
        system,
        [](pappl_printer_t* printer, void*) {
            if (papplPrinterGetNumberOfActiveJobs(printer) > 0)
                papplPrinterResume(printer);
        },
        nullptr);
    return false;
}

status_t StateFile::Restore(pappl_system_t* system, std::string* error)
{
    std::string text;
    if (const int readError = ReadFile(fPath, &text)) {
        if (readError == ENOENT)
            return B_OK;
        *error = strerror(readError);
        return B_IO_ERROR;
    }
    SavedState state;
    if (state.Parse(SavedState::Flatten(text), error) != B_OK)
        return B_BAD_DATA;
    SavedState::Spool spool{fSpool, SpoolFiles(), {}};
    MendJobAttributes(system, &spool);
    std::vector<std::string> unused;
    const std::vector<SavedState::EndedJob> endedJobs = state.Mend(spool, time(nullptr), &unused);
    MemoryFile memory;
    if (!memory.Write(state.Text()) || !papplSystemLoadState(system, memory.Name().c_str())) {
        *error = "PAPPL could not read it";
        return B_BAD_DATA;
    }
    for (const std::string& document : unused) {
        if (document.starts_with(fSpool + "/"))
            unlink(document.c_str());
    }
    for (const SavedState::EndedJob& ended : endedJobs) {
        pappl_printer_t* printer =
            papplSystemFindPrinter(system, nullptr, ended.printerId, nullptr);
        pappl_job_t* job = printer != nullptr ? papplPrinterFindJob(printer, ended.jobId) : nullptr;
        if (job == nullptr)
            continue;
        papplJobSetReasons(job, PAPPL_JREASON_ABORTED_BY_SYSTEM, PAPPL_JREASON_NONE);
        papplJobSetMessage(job, "%s", ended.message.c_str());
        papplLogJob(job, PAPPL_LOGLEVEL_WARN, "%s", ended.message.c_str());
    }
    if (!endedJobs.empty())
        Save(system);
    return B_OK;
}

std::vector<std::string> StateFile::SpoolFiles() const
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(fSpool, error))
        names.push_back(entry.path().filename().string());
    return names;
}

void StateFile::MendJobAttributes(pappl_system_t* system, SavedState::Spool* spool)
{
    for (const std::string& name : spool->files) {
        if (!name.ends_with(".ipp"))
            continue;
        const std::string path = fSpool + "/" + name;
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        ipp_t* attributes = ippNew();
        const bool read = ippReadFile(fd, attributes) == IPP_STATE_DATA;
        close(fd);
        const char* hold = ippGetString(
            ippFindAttribute(attributes, "job-hold-until", IPP_TAG_KEYWORD), 0, nullptr);
        if (hold != nullptr && strcmp(hold, "no-hold") != 0)
            spool->held.push_back(name);
        bool mended = false;
        for (const char* restored : kRestoredJobAttributes) {
            while (ipp_attribute_t* attribute =
                       ippFindAttribute(attributes, restored, IPP_TAG_ZERO)) {
                ippDeleteAttribute(attributes, attribute);
                mended = true;
            }
        }
        if (!read) {
            papplLog(system, PAPPL_LOGLEVEL_WARN, "The job attributes in '%s' are damaged.",
                     path.c_str());
        } else if (mended) {
            std::string data;
            ippSetState(attributes, IPP_STATE_IDLE);
            const ipp_iocb_t append = [](void* context, ipp_uchar_t* bytes, size_t length) {
                static_cast<std::string*>(context)->append(reinterpret_cast<char*>(bytes), length);
                return static_cast<ssize_t>(length);
            };
            if (ippWriteIO(&data, append, 1, nullptr, attributes) != IPP_STATE_DATA ||
                WriteWhole(path, data, 0) != 0)
                papplLog(system, PAPPL_LOGLEVEL_WARN, "Cannot mend the job attributes in '%s'.",
                         path.c_str());
        }
        ippDelete(attributes);
    }
}
