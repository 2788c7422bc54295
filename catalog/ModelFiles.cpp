/*
 * Locates the model directory, lists its entry names, and takes the printer class from a line of
 * text.
 */
#include "ModelFiles.h"

#include <cstring>

#include <Directory.h>
#include <Entry.h>
#include <FindDirectory.h>
#include <Path.h>
#include <StorageDefs.h>

namespace
{

// The next word from *at on, which is left after it; empty at the end of the line.
std::string next_word(const char** at)
{
    // Skipping separators first makes the word empty at the end of the line, however often it is
    // called again.
    const char* start = *at + std::strspn(*at, kModelLineSeparators);
    size_t length = std::strcspn(start, kModelLineSeparators);
    *at = start + length;
    return std::string(start, length);
}

} // namespace

status_t find_model_directory(BPath* path)
{
    status_t status = find_directory(B_SYSTEM_ETC_DIRECTORY, path, false, nullptr);
    if (status == B_OK)
        status = path->Append(STIPPLE_MODEL_DIRECTORY_NAME, false);
    return status;
}

// Names are appended after whatever the vector already holds; an entry whose name cannot be read
// is skipped.
status_t list_model_directory(const char* directory, std::vector<std::string>* names)
{
    BDirectory listing;
    status_t status = listing.SetTo(directory);
    if (status != B_OK)
        return status;
    BEntry entry;
    while (listing.GetNextEntry(&entry, false) == B_OK) {
        char name[B_FILE_NAME_LENGTH];
        if (entry.GetName(name) == B_OK)
            names->push_back(name);
    }
    return B_OK;
}

std::string printer_class_of_line(const char* line)
{
    // The match is exact: "class bjc" gives "bjc", while "Class bjc" and a lone "class" give an
    // empty string.
    if (next_word(&line) != "class")
        return {};
    return next_word(&line);
}
