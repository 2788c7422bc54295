#pragma once

#include <string>
#include <vector>

#include <SupportDefs.h>

class BMessage;
class BPositionIO;

// Reads a whole spool file the way the driver will, every page record and picture, before
// any of it is printed, so that a damaged file prints nothing at all: every picture must be
// drawn whole, and the copies asked for must be ones the command line allows. The file is read
// from the stream's start one page record at a time, and only one is held at once. On
// success *pageStarts holds where each page record starts. B_BAD_DATA for a damaged file,
// B_BAD_VALUE for a whole one that holds no pages; *reason then says in one line what is
// wrong. The file's settings are left in *settings when it is given.
status_t check_spool_file(BPositionIO* stream, std::vector<off_t>* pageStarts, std::string* reason,
                          BMessage* settings = nullptr);
