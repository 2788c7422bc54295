/*
 * Writes a print job to its stream while the application draws, without keeping pages in memory.
 * BeginJob writes the header and settings, each draw call appends one picture record, SpoolPage
 * closes the page and CommitJob the job. Counts and sizes that are not known in advance go out as
 * zero and are overwritten in place, so the stream must be seekable. The first error is kept in
 * the shared state and stops further writing.
 */
#include <PrintJob.h>

#include <unistd.h>

#include <string>

#include <DataIO.h>
#include <File.h>
#include <Message.h>
#include <Picture.h>
#include <PictureStreamer.h>
#include <Region.h>
#include <SpoolFormat.h>
#include <View.h>

namespace
{

// Records `draw` into a picture that places the rectangle's left top at `where`, limited
// to the rectangle.
template <typename Draw>
void RecordPlaced(BView* view, BRect rect, BPoint where, BPicture* picture, Draw draw)
{
    view->BeginPicture(picture);
    view->PushState();
    // With the rectangle's left top at (10, 20) and `where` at (100, 50), the origin becomes (90,
    // 30), so the corner lands at (100, 50). The clip below can then use the rectangle's own
    // coordinates.
    view->SetOrigin(where - rect.LeftTop());
    BRegion clip(rect);
    view->ConstrainClippingRegion(&clip);
    draw();
    // Gives the view back the origin and clipping it had before recording.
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
    // The page being recorded: where its record starts once a picture is written into it,
    // and how many are.
    off_t pageStart = -1;
    int32 pictures = 0;

    // Null until BeginJob when only a path is set, so callers test Writing() first.
    BPositionIO* Stream() const { return file != nullptr ? file.get() : target; }

    void Fail(status_t error)
    {
        if (status == B_OK)
            status = error;
    }

    bool Writing() const { return status == B_OK && begun && !finished; }

    // Hands the result back after noting a failure, so that writes can be chained and stop at the
    // first error.
    status_t Check(status_t result)
    {
        if (result != B_OK)
            Fail(result);
        return result;
    }

    // Writes the picture record of what record draws into the picture it is given, as it is
    // recorded: a page's picture can be tens of megabytes.
    template <typename Record> void WritePicture(BRect area, BPoint where, Record record)
    {
        BPositionIO* stream = Stream();
        BSpoolWriter writer(stream);
        // The page's first picture reserves the count, which SpoolPage fills in later; for a page
        // without pictures pageStart stays -1.
        if (pageStart < 0) {
            pageStart = stream->Position();
            if (Check(writer.WritePictureCount(0)) != B_OK)
                return;
        }
        // Taken after the count is written, as SetPictureSize needs the offset of the record
        // itself.
        const off_t recordStart = stream->Position();
        BPicture picture;
        if (Check(writer.WritePictureHeader({where, area}, 0)) != B_OK ||
            Check(PictureStreamer::Begin(&picture, stream)) != B_OK)
            return;
        record(&picture);
        size_t size = 0;
        // A picture counts only once its real size has replaced the zero in its record header.
        if (Check(PictureStreamer::Finish(&picture, &size)) == B_OK &&
            Check(writer.SetPictureSize(recordStart, uint32(size))) == B_OK)
            pictures++;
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

// Takes ownership and frees the previous message, so pointers obtained from Settings() end here.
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

// Path and target exclude each other: setting one clears the other, and the last call wins.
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
    // Set before the header is written, so that if the write fails the destructor still cancels
    // the job and removes the file.
    fData->begun = true;
    fData->Check(BSpoolWriter(fData->Stream()).WriteHeader(*fData->settings));
    return fData->status;
}

void BPrintJob::DrawView(BView* view, BRect rect, BPoint where)
{
    // Drawing outside BeginJob and CommitJob is an error that sticks: a draw before BeginJob makes
    // BeginJob itself fail.
    if (!fData->Writing() || view == nullptr || !rect.IsValid()) {
        fData->Fail(fData->Writing() ? B_BAD_VALUE : B_NO_INIT);
        return;
    }
    // The recorded area is the rectangle moved to `where`: (10, 20, 110, 70) placed at (100, 50)
    // covers (100, 50, 200, 100).
    fData->WritePicture(rect.OffsetToCopy(where.x, where.y), where, [&](BPicture* picture) {
        RecordPlaced(view, rect, where, picture, [&] { view->Draw(rect); });
    });
}

void BPrintJob::DrawPicture(const BPicture* picture, BRect rect, BPoint where)
{
    if (!fData->Writing() || picture == nullptr || !rect.IsValid()) {
        fData->Fail(fData->Writing() ? B_BAD_VALUE : B_NO_INIT);
        return;
    }
    // A ready picture has no view to be recorded through, so a temporary one stands in and replays
    // it at the origin.
    BView recorder(rect, "", 0, 0);
    fData->WritePicture(rect.OffsetToCopy(where.x, where.y), where, [&](BPicture* placed) {
        RecordPlaced(&recorder, rect, where, placed,
                     [&] { recorder.DrawPicture(picture, B_ORIGIN); });
    });
}

status_t BPrintJob::SpoolPage()
{
    if (!fData->Writing()) {
        fData->Fail(B_NO_INIT);
        return fData->status;
    }
    BSpoolWriter writer(fData->Stream());
    // An empty page still needs its count, so a zero is written now; otherwise the reserved one is
    // overwritten.
    fData->Check(fData->pageStart < 0 ? writer.WritePictureCount(0)
                                      : writer.SetPictureCount(fData->pageStart, fData->pictures));
    fData->pageStart = -1;
    fData->pictures = 0;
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
    // Until this point the header says zero pages, which marks a job with spooled pages as
    // incomplete to check_spool_job.
    fData->Check(BSpoolWriter(fData->Stream()).WritePageCount(fData->pages));
    fData->finished = true;
    fData->file.reset();
    return fData->status;
}

// The file is closed and then unlinked, while a caller's stream keeps what was written to it.
// After CommitJob the file is already let go, so a late cancel leaves it in place and only sets
// the status.
void BPrintJob::CancelJob()
{
    bool ownFile = fData->file != nullptr;
    fData->file.reset();
    if (ownFile)
        unlink(fData->path.c_str());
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
