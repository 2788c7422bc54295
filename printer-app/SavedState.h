#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include <SupportDefs.h>

// The text of a state file papplSystemSaveState wrote, checked line by line before PAPPL
// reads it, and mended where PAPPL 1.3.1 would restore it wrongly after the server was
// killed: a job that was printing would stay "processing" for ever, a job whose document
// had arrived since the last save would be held for ever, and a printer's next job id could
// fall back onto a job still in the spool.
class SavedState
{
public:
    // A job the mending ended, and why, for its "job-state-message".
    struct EndedJob {
        int printerId;
        int jobId;
        std::string message;
    };

    // The first and the last line of a file the application writes, so a file cut short at a
    // line's end is known too. A file without them was written by an older version and is
    // taken when nothing in it is amiss.
    static constexpr const char* kHeader = "# stipple-printer-app state";
    static constexpr const char* kSeal = "# stipple-printer-app: the state ends here";

    // TEXT, as papplSystemSaveState wrote it, with every control character in a value made a
    // space: PAPPL writes a value between quotes as a client sent it, and a line break in a
    // job's name would split the job's line in two.
    static std::string Flatten(std::string_view text);

    // Reads the text of a state file; B_BAD_DATA with what is wrong, and on which line, in
    // *error.
    status_t Parse(std::string_view text, std::string* error);

    // What the spool directory holds: every file's name, and the names of the job attribute
    // files whose job asks to be held.
    struct Spool {
        std::string directory;
        std::vector<std::string> files;
        std::vector<std::string> held;
    };

    // Mends the jobs against SPOOL: a job that was printing or stopped is aborted (its
    // document is no longer printed whole), a job whose document arrived is pending (held when
    // it asks to be), a job whose document is gone is aborted, and every next job id is past
    // the jobs of the state and of the spool. NOW is the time an ended job completed. The
    // documents of the jobs it ended are added to *unused.
    std::vector<EndedJob> Mend(const Spool& spool, time_t now, std::vector<std::string>* unused);

    // The text for papplSystemLoadState, without the comments PAPPL would warn of.
    std::string Text() const;

private:
    struct Attribute {
        std::string name;
        std::string value;
    };
    struct Job {
        size_t line;
        int id;
        std::vector<Attribute> attributes;
    };
    struct Printer {
        int id;
        size_t nextJobIdLine;
        size_t openLine;
        std::vector<Job> jobs;
    };

    status_t ParseLine(size_t index, std::string_view line, std::string* problem);
    void MendPrinter(Printer& printer, const Spool& spool, time_t now, std::vector<EndedJob>* ended,
                     std::vector<std::string>* unused);
    void EndJob(Job& job, const Printer& printer, time_t now, const char* message,
                std::vector<EndedJob>* ended);
    void SetNextId(size_t* line, size_t after, const char* directive, int atLeast);
    void WriteJob(const Job& job);

    std::vector<std::string> fLines;
    std::vector<Printer> fPrinters;
    std::vector<std::string> fBlocks;
    size_t fNextPrinterIdLine = std::string::npos;
    bool fHeaded = false;
    bool fSealed = false;
};
