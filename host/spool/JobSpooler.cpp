#include "JobSpooler.h"

#include <InterfaceDefs.h>
#include <Picture.h>
#include <PrintJob.h>
#include <View.h>

#include "host/documents/Document.h"
#include "host/terminal/HostMessages.h"

JobSpooler::JobSpooler(const std::string& path, const std::string& title, const BMessage& settings)
    : fJob(std::make_unique<BPrintJob>(title.c_str()))
{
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

JobSpooler::~JobSpooler() = default;

status_t JobSpooler::AddDocument(Document& document, const std::string& name)
{
    int32 count = document.CountPages();
    for (int32 index = 0; index < count && fStatus == B_OK; index++) {
        report_progress("%s: spooling page %d of %d", name.c_str(), int(index + 1), int(count));
        fStatus = SpoolPage(document, index);
    }
    return fStatus;
}

status_t JobSpooler::SpoolPage(Document& document, int32 index)
{
    BRect rect = document.PageRect(index);
    BView view(rect, "page", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
    BPicture picture;
    view.BeginPicture(&picture);
    status_t status = document.DrawPage(index, &view);
    view.EndPicture();
    if (status == B_OK)
        status = picture.InitCheck();
    if (status != B_OK)
        return status;
    fJob->DrawPicture(&picture, rect, rect.LeftTop());
    return fJob->SpoolPage();
}

status_t JobSpooler::Commit()
{
    if (fStatus == B_OK)
        fStatus = fJob->CommitJob();
    return fStatus;
}
