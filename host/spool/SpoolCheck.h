#pragma once

#include <span>
#include <string>
#include <vector>

#include <SupportDefs.h>

// Reads a whole spool file the way the driver will, every page record and picture, before
// any of it is printed, so that a damaged file prints nothing at all. On success *pageStarts
// holds where each page record starts; on failure *reason says in one line what is wrong.
status_t check_spool_file(std::span<const uint8> bytes, std::vector<off_t>* pageStarts,
                          std::string* reason);
