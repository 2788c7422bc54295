#pragma once

#include <string>
#include <vector>

// `stipple print PRINTER FILE... [--copies N] [--title TEXT]`: spools each document and hands
// it to the driver's take_job; `stipple testpage PRINTER` prints the built-in test page the
// same way.
class PrintCommand
{
public:
    std::string printer;
    std::vector<std::string> inputs;
    int copies = 1;
    std::string title;
    bool testPage = false;

    int Run() const;
};

// `stipple spool FILE... -o JOB.spool [--copies N]`: writes the spool file print would hand
// to the driver, with the driver's default settings.
class SpoolCommand
{
public:
    std::vector<std::string> inputs;
    std::string output;
    int copies = 1;
    std::string title;

    int Run() const;
};
