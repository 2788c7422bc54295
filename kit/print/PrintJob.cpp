#include <PrintJob.h>

#include <unistd.h>

#include <string>
#include <vector>

#include <DataIO.h>
#include <File.h>
#include <Message.h>
#include <Picture.h>
#include <Region.h>
#include <SpoolFormat.h>
#include <View.h>

namespace
{

struct PictureRecord {
    BPoint where;
    BRect rect;
    // Kept as it is and flattened straight into the spool: a page's picture can be tens of
    // megabytes.
    std::unique_ptr<BPicture> picture;
};

// Records `draw` into a picture that places the rectangle's left top at `where`, limited
// to the rectangle.
template <typename Draw>
void RecordPlaced(BView* view, BRect rect, BPoint where, BPicture* picture, Draw draw)
{
    view->BeginPicture(picture);
    view->PushState();
    view->SetOrigin(where - rect.LeftTop());
    BRegion clip(rect);
    view->ConstrainClippingRegion(&clip);
    draw();
    view->PopState();
    view->EndPicture();
}

} // namespace

struct BPrintJob::Data {
    std::string name;
    std::unique_ptr<BMessage> settings;
    std::string path;
    BPositionIO* target = nullptr;
    std::unique_ptr<BFile> file;
    status_t status = B_OK;
    bool begun = false;
    bool finished = false;
    int32 pages = 0;
    std::vector<PictureRecord> page;

    BPositionIO* Stream() const { return file != nullptr ? file.get() : target; }

    void Fail(status_t error)
    {
        if (status == B_OK)
            status = error;
    }

    bool Writing() const { return status == B_OK && begun && !finished; }

    void AddPicture(std::unique_ptr<BPicture> picture, BRect area, BPoint where)
    {
        if (status_t result = picture->InitCheck(); result != B_OK) {
            Fail(result);
            return;
        }
        page.push_back({where, area, std::move(picture)});
    }

    status_t Check(status_t result)
    {
        if (result != B_OK)
            Fail(result);
        return result;
    }
};

BPrintJob::BPrintJob(const char* jobName) : fData(std::make_unique<Data>())
{
    fData->name = jobName != nullptr ? jobName : "";
}

BPrintJob::~BPrintJob()
{
    if (fData->begun && !fData->finished)
        CancelJob();
}

const char* BPrintJob::Name() const
{
    return fData->name.c_str();
}

void BPrintJob::SetSettings(BMessage* settings)
{
    fData->settings.reset(settings);
}

const BMessage* BPrintJob::Settings() const
{
    return fData->settings.get();
}

bool BPrintJob::IsSettingsMessageValid(const BMessage* settings) const
{
    return settings != nullptr && settings->FindRect("paper_rect").IsValid() &&
           settings->FindRect("printable_rect").IsValid();
}

BRect BPrintJob::PaperRect() const
{
    return fData->settings != nullptr ? fData->settings->FindRect("paper_rect") : BRect();
}

BRect BPrintJob::PrintableRect() const
{
    return fData->settings != nullptr ? fData->settings->FindRect("printable_rect") : BRect();
}

void BPrintJob::SetSpoolPath(const char* path)
{
    fData->path = path != nullptr ? path : "";
    fData->target = nullptr;
}

void BPrintJob::SetSpoolTarget(BPositionIO* target)
{
    fData->target = target;
    fData->path.clear();
}

status_t BPrintJob::BeginJob()
{
    if (fData->status != B_OK)
        return fData->status;
    if (fData->begun || fData->settings == nullptr ||
        (fData->path.empty() && fData->target == nullptr)) {
        fData->Fail(B_NO_INIT);
        return fData->status;
    }
    if (!fData->path.empty()) {
        fData->file = std::make_unique<BFile>(fData->path.c_str(),
                                              B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE);
        if (fData->file->InitCheck() != B_OK) {
            fData->Fail(fData->file->InitCheck());
            fData->file.reset();
            return fData->status;
        }
    }
    fData->begun = true;
    fData->Check(BSpoolWriter(fData->Stream()).WriteHeader(*fData->settings));
    return fData->status;
}

void BPrintJob::DrawView(BView* view, BRect rect, BPoint where)
{
    if (!fData->Writing() || view == nullptr || !rect.IsValid()) {
        fData->Fail(fData->Writing() ? B_BAD_VALUE : B_NO_INIT);
        return;
    }
    auto picture = std::make_unique<BPicture>();
    RecordPlaced(view, rect, where, picture.get(), [&] { view->Draw(rect); });
    fData->AddPicture(std::move(picture), rect.OffsetToCopy(where.x, where.y), where);
}

void BPrintJob::DrawPicture(const BPicture* picture, BRect rect, BPoint where)
{
    if (!fData->Writing() || picture == nullptr || !rect.IsValid()) {
        fData->Fail(fData->Writing() ? B_BAD_VALUE : B_NO_INIT);
        return;
    }
    BView recorder(rect, "", 0, 0);
    auto placed = std::make_unique<BPicture>();
    RecordPlaced(&recorder, rect, where, placed.get(),
                 [&] { recorder.DrawPicture(picture, B_ORIGIN); });
    fData->AddPicture(std::move(placed), rect.OffsetToCopy(where.x, where.y), where);
}

status_t BPrintJob::SpoolPage()
{
    if (!fData->Writing()) {
        fData->Fail(B_NO_INIT);
        return fData->status;
    }
    BSpoolWriter writer(fData->Stream());
    if (fData->Check(writer.WritePictureCount(int32(fData->page.size()))) == B_OK) {
        for (const PictureRecord& record : fData->page) {
            if (fData->Check(writer.WritePicture({record.where, record.rect}, *record.picture)) !=
                B_OK)
                break;
        }
    }
    fData->page.clear();
    if (fData->status == B_OK)
        fData->pages++;
    return fData->status;
}

status_t BPrintJob::CommitJob()
{
    if (!fData->Writing()) {
        fData->Fail(B_NO_INIT);
        return fData->status;
    }
    fData->Check(BSpoolWriter(fData->Stream()).WritePageCount(fData->pages));
    fData->finished = true;
    fData->file.reset();
    return fData->status;
}

void BPrintJob::CancelJob()
{
    bool ownFile = fData->file != nullptr;
    fData->file.reset();
    if (ownFile)
        unlink(fData->path.c_str());
    fData->page.clear();
    fData->finished = true;
    fData->Fail(B_CANCELED);
}

bool BPrintJob::CanContinue() const
{
    return fData->Writing();
}

status_t BPrintJob::InitCheck() const
{
    return fData->status;
}

int32 BPrintJob::PagesSpooled() const
{
    return fData->pages;
}
