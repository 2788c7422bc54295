#pragma once

#include <memory>

#include <Rect.h>
#include <SupportDefs.h>

class BMessage;
class BPicture;
class BPositionIO;
class BView;

// The application side of printing: records each page as pictures and writes the job as a
// spool file (docs/formats.md), which a print host hands to the driver.
//
//     BPrintJob job("report");
//     job.SetSettings(settings);          // the job takes the message
//     job.SetSpoolPath("/tmp/report.spool");
//     job.BeginJob();
//     job.DrawView(view, view->Bounds(), B_ORIGIN);
//     job.SpoolPage();
//     job.CommitJob();
//
// The first error sticks to the job: later calls do nothing and return it.
class BPrintJob
{
public:
    explicit BPrintJob(const char* jobName);
    // An unfinished job is cancelled.
    ~BPrintJob();
    BPrintJob(const BPrintJob&) = delete;
    BPrintJob& operator=(const BPrintJob&) = delete;

    const char* Name() const;

    // The page and job settings (the keys of page and job setup) written into the file.
    void SetSettings(BMessage* settings);
    const BMessage* Settings() const;
    // True for a message that holds valid "paper_rect" and "printable_rect" rectangles.
    bool IsSettingsMessageValid(const BMessage* settings) const;
    // From the settings, in 1/72 inch; invalid rectangles when they do not say.
    BRect PaperRect() const;
    BRect PrintableRect() const;

    // Where the spool file goes: a file made (or emptied) at BeginJob, or a stream the
    // caller keeps, written from its position 0. Set one before BeginJob.
    void SetSpoolPath(const char* path);
    void SetSpoolTarget(BPositionIO* target);

    // Writes the header and the settings; B_NO_INIT without settings or a place to write.
    status_t BeginJob();
    // Records the view's drawing of `rect` (in its coordinates) onto the page so that the
    // rectangle's left top lands at `where` (page coordinates, 1/72 inch), clipped to the
    // rectangle. The record's rectangle is the page area covered: `rect` moved to `where`.
    void DrawView(BView* view, BRect rect, BPoint where);
    // The same for a ready picture, whose coordinates take the place of the view's.
    void DrawPicture(const BPicture* picture, BRect rect, BPoint where);
    // Writes the page recorded so far (possibly without pictures) and starts the next.
    status_t SpoolPage();
    // Writes the page count into the header; the file is then complete.
    status_t CommitJob();
    // Drops the job; a file made from a spool path is removed.
    void CancelJob();
    bool CanContinue() const;
    status_t InitCheck() const;
    int32 PagesSpooled() const;

private:
    struct Data;
    std::unique_ptr<Data> fData;
};
