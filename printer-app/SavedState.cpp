/*
 * Parse cuts the text into lines for ParseLine, which stores them in fLines and notes, as indexes
 * into it, where the jobs and next-id lines stand. Mend then compares the jobs with the spool,
 * writes them back over their lines and raises the next ids, and Text joins the lines again. The
 * order is Flatten, Parse, Mend, Text: Parse ends a line at any line break, quoted or not, and
 * Mend relies on what Parse checked. Lines in fLines may be replaced or lengthened, but inserting
 * or removing one would make the noted indexes wrong.
 */
#include "SavedState.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

#include <Errors.h>

namespace
{

bool IsNameCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
}

// Cuts the leading name off *text and leaves the rest there. The result is empty when the text
// starts with another character, which the callers treat as malformed.
std::string_view TakeName(std::string_view* text)
{
    size_t length = 0;
    while (length < text->size() && IsNameCharacter((*text)[length]))
        length++;
    std::string_view name = text->substr(0, length);
    text->remove_prefix(length);
    return name;
}

// The whole text must be one number: "12" is taken, while "12x", "+5", an empty text and a number
// too large for an int are not. A minus sign is accepted, so callers that need an id check its
// sign themselves.
bool ParseNumber(std::string_view text, int* number)
{
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *number);
    return error == std::errc() && end == text.data() + text.size();
}

// name="value" pairs as PAPPL writes them, a backslash before a quote or a backslash.
bool ParseAttributes(std::string_view text, std::vector<std::string>* names,
                     std::vector<std::string>* values)
{
    for (;;) {
        while (!text.empty() && text.front() == ' ')
            text.remove_prefix(1);
        if (text.empty())
            return true;
        std::string_view name = TakeName(&text);
        if (name.empty() || text.size() < 2 || text[0] != '=' || text[1] != '"')
            return false;
        text.remove_prefix(2);
        std::string value;
        for (;;) {
            if (text.empty())
                return false;
            char c = text.front();
            text.remove_prefix(1);
            if (c == '"')
                break;
            // The character after a backslash is taken as it is, so an escaped quote does not end
            // the value.
            if (c == '\\') {
                if (text.empty())
                    return false;
                c = text.front();
                text.remove_prefix(1);
            }
            value += c;
        }
        // Name and value are added together once the closing quote is found, so an index into one
        // list serves for the other.
        names->emplace_back(name);
        values->push_back(std::move(value));
    }
}

// The reverse of what ParseAttributes undoes: a"b is written as "a\"b", so a value read and
// written back stays the same.
std::string Quoted(const std::string& value)
{
    std::string quoted = "\"";
    for (char c : value) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

// A spool file's printer and job: PAPPL names them "pPPPPPjJJJJJJJJJ-name.extension".
bool SpoolFileJob(const std::string& name, int* printerId, int* jobId)
{
    // The digits have fixed places: p00002j000000017-report.pdf has its j at 6 and its dash at 16,
    // and gives printer 2, job 17.
    if (name.size() < 17 || name[0] != 'p' || name[6] != 'j' || name[16] != '-')
        return false;
    return ParseNumber(std::string_view(name).substr(1, 5), printerId) &&
           ParseNumber(std::string_view(name).substr(7, 9), jobId);
}

bool IsAttributeFile(const std::string& name)
{
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".ipp") == 0;
}

} // namespace

std::string SavedState::Flatten(std::string_view text)
{
    std::string flat(text);
    // Only a job's line and a block's opening line hold quoted values.
    bool lineStart = true, quotedLine = false, quoted = false;
    // Characters are replaced one for one, so the length stays the same. A line break inside
    // quotes becomes a space and one outside ends the line. Quotes on other lines do not count: a
    // lone one in a plain directive would otherwise join the lines after it.
    for (size_t i = 0; i < flat.size(); i++) {
        char& c = flat[i];
        if (lineStart)
            quotedLine = c == '<' || std::string_view(flat).substr(i).starts_with("Job ");
        lineStart = false;
        // An escaped character is passed over here, so that an escaped quote does not switch the
        // quoted state.
        if (quoted && c == '\\' && i + 1 < flat.size()) {
            i++;
            if (static_cast<unsigned char>(flat[i]) < 0x20)
                flat[i] = ' ';
            continue;
        }
        if (quotedLine && c == '"')
            quoted = !quoted;
        else if (c == '\n' && !quoted)
            lineStart = true;
        else if (static_cast<unsigned char>(c) < 0x20 && c != '\t')
            c = ' ';
    }
    return flat;
}

status_t SavedState::Parse(std::string_view text, std::string* error)
{
    *this = SavedState();
    if (text.empty()) {
        *error = "the file is empty";
        return B_BAD_DATA;
    }
    // This also guarantees that the loop below finds a line break for whatever text is left, so
    // end is never npos when end + 1 is removed.
    if (text.back() != '\n') {
        *error = "the last line is cut short";
        return B_BAD_DATA;
    }
    size_t index = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string problem;
        if (ParseLine(index, text.substr(0, end), &problem) != B_OK) {
            *error = "line " + std::to_string(index + 1) + ": " + problem;
            return B_BAD_DATA;
        }
        text.remove_prefix(end + 1);
        index++;
    }
    if (!fBlocks.empty()) {
        *error = "the file ends inside a <" + fBlocks.back() + "> block: it is cut short";
        return B_BAD_DATA;
    }
    // A file that starts with kHeader must reach kSeal. One with neither, such as PAPPL's own
    // output before StateFile adds them, must have a NextPrinterID line instead.
    if (fHeaded && !fSealed) {
        *error = "the end of the state is missing: it is cut short";
        return B_BAD_DATA;
    }
    if (!fSealed && fNextPrinterIdLine == std::string::npos) {
        *error = "there is no NextPrinterID line: it is not a whole state file";
        return B_BAD_DATA;
    }
    return B_OK;
}

status_t SavedState::ParseLine(size_t index, std::string_view line, std::string* problem)
{
    // Comments and empty lines are stored too, so that index stays the line's place in fLines.
    fLines.emplace_back(line);
    if (fSealed) {
        *problem = "there are lines after the end of the state";
        return B_BAD_DATA;
    }
    // The header counts on the first line alone. It then passes as a comment, while the seal has
    // to be caught before the comment test.
    if (line == kHeader && index == 0)
        fHeaded = true;
    if (line == kSeal) {
        fSealed = true;
        return B_OK;
    }
    if (line.empty() || line.front() == '#')
        return B_OK;
    if (line.starts_with("</")) {
        line.remove_prefix(2);
        // For "</Printer>" the text left is "Printer>", which must match the innermost open block,
        // so blocks close in the reverse of the order they opened.
        if (fBlocks.empty() || line != fBlocks.back() + ">") {
            *problem = "a block is closed that was not opened";
            return B_BAD_DATA;
        }
        fBlocks.pop_back();
        return B_OK;
    }
    std::vector<std::string> names, values;
    if (line.front() == '<') {
        line.remove_prefix(1);
        std::string_view block = TakeName(&line);
        if (block.empty() || !line.ends_with(">") ||
            !ParseAttributes(line.substr(0, line.size() - 1), &names, &values)) {
            *problem = "a block's opening line is malformed";
            return B_BAD_DATA;
        }
        // Other blocks, and a Printer block inside another, are tracked for nesting but not
        // recorded as printers.
        if (block == "Printer" && fBlocks.empty()) {
            Printer printer{0, std::string::npos, index, {}};
            auto id = std::find(names.begin(), names.end(), "id");
            if (id == names.end() || !ParseNumber(values[id - names.begin()], &printer.id) ||
                printer.id <= 0) {
                *problem = "a printer has no id";
                return B_BAD_DATA;
            }
            fPrinters.push_back(std::move(printer));
        }
        fBlocks.emplace_back(block);
        return B_OK;
    }
    std::string_view directive = TakeName(&line);
    if (directive.empty() || (!line.empty() && line.front() != ' ')) {
        *problem = "it is not a directive";
        return B_BAD_DATA;
    }
    // True directly inside a top-level Printer block, not in a block nested in it. That printer
    // was the last one added, so fPrinters.back() is the one the line belongs to.
    const bool inPrinter = fBlocks.size() == 1 && fBlocks.front() == "Printer";
    if (fBlocks.empty() && directive == "NextPrinterID")
        fNextPrinterIdLine = index;
    if (inPrinter && directive == "NextJobId")
        fPrinters.back().nextJobIdLine = index;
    if (inPrinter && directive == "Job") {
        Job job{index, 0, {}};
        int state = 0;
        if (!ParseAttributes(line, &names, &values)) {
            *problem = "a job's attributes are malformed";
            return B_BAD_DATA;
        }
        for (size_t i = 0; i < names.size(); i++)
            job.attributes.push_back({names[i], values[i]});
        auto find = [&](const char* name) {
            auto found = std::find(names.begin(), names.end(), name);
            return found == names.end() ? std::string() : values[found - names.begin()];
        };
        // A missing attribute comes back as an empty string, which ParseNumber rejects. The range
        // is that of IPP's job states, 3 (pending) to 9 (completed). MendPrinter depends on the
        // state being there.
        if (!ParseNumber(find("id"), &job.id) || job.id <= 0 ||
            !ParseNumber(find("state"), &state) || state < 3 || state > 9) {
            *problem = "a job has no id or state";
            return B_BAD_DATA;
        }
        fPrinters.back().jobs.push_back(std::move(job));
    }
    return B_OK;
}

std::vector<SavedState::EndedJob> SavedState::Mend(const Spool& spool, time_t now,
                                                   std::vector<std::string>* unused)
{
    std::vector<EndedJob> ended;
    int highestPrinter = 0;
    for (Printer& printer : fPrinters) {
        MendPrinter(printer, spool, now, &ended, unused);
        highestPrinter = std::max(highestPrinter, printer.id);
    }
    // Spool files count even when their printer is not in the state, so a new printer cannot take
    // the id of one whose files remain: with printers 1 and 3 and a file of printer 5, the next id
    // is at least 6.
    for (const std::string& name : spool.files) {
        int printerId = 0, jobId = 0;
        if (SpoolFileJob(name, &printerId, &jobId))
            highestPrinter = std::max(highestPrinter, printerId);
    }
    SetNextId(&fNextPrinterIdLine, std::string::npos, "NextPrinterID", highestPrinter + 1);
    return ended;
}

void SavedState::MendPrinter(Printer& printer, const Spool& spool, time_t now,
                             std::vector<EndedJob>* ended, std::vector<std::string>* unused)
{
    int highestJob = 0;
    for (const std::string& name : spool.files) {
        int printerId = 0, jobId = 0;
        if (SpoolFileJob(name, &printerId, &jobId) && printerId == printer.id)
            highestJob = std::max(highestJob, jobId);
    }
    for (Job& job : printer.jobs) {
        // The pointer leads into job.attributes and is good only until an attribute is added or
        // erased.
        auto value = [&](const char* name) -> std::string* {
            for (Attribute& attribute : job.attributes) {
                if (attribute.name == name)
                    return &attribute.value;
            }
            return nullptr;
        };
        const int id = job.id;
        int state = 0;
        ParseNumber(*value("state"), &state);
        highestJob = std::max(highestJob, id);
        const std::string* filename = value("filename");
        // Processing or stopped. The document's name is copied to *unused before EndJob erases the
        // attribute that filename points to.
        if (state == 5 || state == 6) {
            if (filename != nullptr)
                unused->push_back(*filename);
            EndJob(job, printer, now,
                   "The printer application stopped while this job printed: it is not printed "
                   "whole.",
                   ended);
        } else if (state == 4 && filename == nullptr) {
            // A job is held while its document arrives and saved at once; a restart finds its
            // document in the spool when it had come.
            char prefix[32];
            snprintf(prefix, sizeof(prefix), "p%05dj%09d-", printer.id, id);
            auto ofJob = [&](const std::string& name) { return name.starts_with(prefix); };
            // The job's attribute file has the same prefix as its document, so .ipp names are
            // passed over.
            auto document = std::find_if(spool.files.begin(), spool.files.end(), [&](auto& name) {
                return ofJob(name) && !IsAttributeFile(name);
            });
            if (document == spool.files.end()) {
                EndJob(job, printer, now,
                       "The printer application stopped before this job's document arrived.",
                       ended);
            } else {
                // The held list has the names of attribute files, matched by the same prefix. With
                // no match the job goes from held to pending; otherwise it stays held, now with
                // its document.
                if (std::none_of(spool.held.begin(), spool.held.end(), ofJob))
                    *value("state") = "3";
                job.attributes.push_back({"filename", spool.directory + "/" + *document});
            }
        } else if (state <= 4 && filename != nullptr) {
            // With no slash, rfind gives npos, and adding 1 wraps to 0, so the whole name is used.
            const std::string base = filename->substr(filename->rfind('/') + 1);
            if (std::find(spool.files.begin(), spool.files.end(), base) == spool.files.end())
                EndJob(job, printer, now, "This job's document is no longer in the spool.", ended);
        }
        WriteJob(job);
    }
    // With jobs 4 and 9 in the state and a spool file of job 12, the next id is at least 13; a
    // NextJobId of 20 stays as it is.
    SetNextId(&printer.nextJobIdLine, printer.openLine, "NextJobId", highestJob + 1);
}

void SavedState::EndJob(Job& job, const Printer& printer, time_t now, const char* message,
                        std::vector<EndedJob>* ended)
{
    // An old completion time is dropped with the filename, so that the one added below is not a
    // second. State 8 is IPP's aborted. The message goes into *ended and not into the job's line,
    // so the caller has to set it once the job is loaded.
    std::erase_if(job.attributes, [&](const Attribute& attribute) {
        return attribute.name == "filename" || attribute.name == "completed";
    });
    for (Attribute& attribute : job.attributes) {
        if (attribute.name == "state")
            attribute.value = "8";
    }
    job.attributes.push_back({"completed", std::to_string(now)});
    ended->push_back({printer.id, job.id, message});
}

// Sets the number on LINE to at least AT_LEAST; with no such line, adds one after the line
// AFTER (at the end when there is none, which is where a directive outside a block may be).
void SavedState::SetNextId(size_t* line, size_t after, const char* directive, int atLeast)
{
    const std::string text = std::string(directive) + " " + std::to_string(atLeast);
    // The new line is joined to the text of the line before it, not inserted as an element, which
    // would shift the indexes noted for the lines after it.
    if (*line == std::string::npos) {
        if (after == std::string::npos)
            fLines.push_back(text);
        else
            fLines[after] += "\n" + text;
        return;
    }
    int current = 0;
    const std::string_view number = std::string_view(fLines[*line]).substr(strlen(directive) + 1);
    // The number is never lowered; one that does not parse is replaced.
    if (!ParseNumber(number, &current) || current < atLeast)
        fLines[*line] = text;
}

// Builds the line anew from the attributes in their stored order, including those this class gives
// no meaning to, so they are not lost.
void SavedState::WriteJob(const Job& job)
{
    std::string line = "Job";
    for (const Attribute& attribute : job.attributes)
        line += " " + attribute.name + "=" + Quoted(attribute.value);
    fLines[job.line] = line;
}

std::string SavedState::Text() const
{
    std::string text;
    for (const std::string& line : fLines) {
        // The header and the seal go as well, since both begin with #. A line that SetNextId added
        // after the seal is an element of its own and is kept.
        if (!line.starts_with("#"))
            text += line + "\n";
    }
    return text;
}
