/*
 * Turns documents into one spool file through a BPrintJob. A constructor begins the job on a path
 * or a stream, AddDocument spools page after page, and Commit finishes it. All share fStatus: the
 * first error sticks, later pages are skipped and Commit does nothing but return it.
 */
#include "JobSpooler.h"

#include <sys/stat.h>

#include <PrintJob.h>

#include "SpoolPipe.h"
#include "documents/Document.h"
#include "host/terminal/HostMessages.h"

JobSpooler::JobSpooler(const std::string& path, const std::string& title, const BMessage& settings)
    : fJob(std::make_unique<BPrintJob>(title.c_str())), fPath(path)
{
    // A copy on the heap, because BPrintJob takes ownership of the message.
    fJob->SetSettings(new BMessage(settings));
    fJob->SetSpoolPath(path.c_str());
    fStatus = fJob->BeginJob();
}

JobSpooler::JobSpooler(BPositionIO* target, const std::string& title, const BMessage& settings)
    : fJob(std::make_unique<BPrintJob>(title.c_str()))
{
    fJob->SetSettings(new BMessage(settings));
    fJob->SetSpoolTarget(target);
    fStatus = fJob->BeginJob();
}

// Defined here, where BPrintJob is a complete type; the header only declares it, and unique_ptr
// needs the whole type to delete it.
JobSpooler::~JobSpooler() = default;

status_t JobSpooler::AddDocument(Document& document, const std::string& name)
{
    int32 count = document.CountPages();
    for (int32 index = 0; index < count && fStatus == B_OK; index++) {
        report_progress("%s: spooling page %d of %d", name.c_str(), int(index + 1), int(count));
        fStatus = document.SpoolPage(index, fJob.get());
    }
    return fStatus;
}

// Needs the constructor that takes a path: with a stream fPath is empty, stat fails and nothing is
// published. A cancel ends the loop but leaves fStatus at B_OK.
status_t JobSpooler::AddDocument(Document& document, SpoolPipe& pipe)
{
    // Every write has reached the file once its call returns.
    auto publish = [&] {
        struct stat info;
        if (stat(fPath.c_str(), &info) == 0)
            pipe.Publish(info.st_size);
    };
    publish();
    int32 count = document.CountPages();
    for (int32 index = 0; index < count && fStatus == B_OK && !pipe.IsCancelled(); index++) {
        fStatus = document.SpoolPage(index, fJob.get());
        publish();
    }
    return fStatus;
}

status_t JobSpooler::Commit()
{
    if (fStatus == B_OK)
        fStatus = fJob->CommitJob();
    return fStatus;
}
