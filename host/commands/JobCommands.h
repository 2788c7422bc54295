#pragma once

#include <string>
#include <vector>

#include "host/spool/SheetChoice.h"

// `stipple print PRINTER FILE... [--copies N] [--title TEXT] [--media NAME]
// [--orientation portrait|landscape]`: spools each document and hands it to the driver's
// take_job; `stipple testpage PRINTER` prints the built-in test page the same way.
class PrintCommand
{
public:
    std::string printer;
    std::vector<std::string> inputs;
    int copies = 1;
    std::string title;
    SheetChoice sheet;
    bool testPage = false;

    int Run() const;
};

// `stipple spool FILE... -o JOB.spool [--copies N] [--media NAME] [--orientation O]`: writes
// the spool file print would hand to the driver, with the driver's default settings.
class SpoolCommand
{
public:
    std::vector<std::string> inputs;
    std::string output;
    int copies = 1;
    std::string title;
    SheetChoice sheet;

    int Run() const;
};
