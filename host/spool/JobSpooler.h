#pragma once

#include <memory>
#include <string>

#include <Message.h>
#include <SupportDefs.h>

class BPositionIO;
class BPrintJob;
class Document;
class SpoolPipe;

// Writes one spool file: the job settings, then every page of the documents added, each
// recorded as one picture over its page rectangle. A spool file that is not committed is
// removed again.
class JobSpooler
{
public:
    JobSpooler(const std::string& path, const std::string& title, const BMessage& settings);
    // Into a stream the caller keeps, from its position 0.
    JobSpooler(BPositionIO* target, const std::string& title, const BMessage& settings);
    ~JobSpooler();
    JobSpooler(const JobSpooler&) = delete;
    JobSpooler& operator=(const JobSpooler&) = delete;

    status_t InitCheck() const { return fStatus; }
    // Spools every page, reporting progress under the document's name.
    status_t AddDocument(Document& document, const std::string& name);
    // Spools every page into a spool file that the driver reads as it grows: after each
    // page, and once before the first, the pipe learns how far the file is written. Stops
    // when the pipe's reader cancels.
    status_t AddDocument(Document& document, SpoolPipe& pipe);
    status_t Commit();

private:
    std::unique_ptr<BPrintJob> fJob;
    std::string fPath;
    status_t fStatus = B_OK;
};
