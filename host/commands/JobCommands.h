#pragma once

#include <string>
#include <vector>

#include "host/spool/QualityChoice.h"
#include "host/spool/SheetChoice.h"
#include "pipeline/ColorMode.h"

// `stipple print PRINTER FILE... [--copies N] [--title TEXT] [--media NAME]
// [--orientation portrait|landscape] [--resolution 180|360|720x360] [--media-type NAME]
// [--quality draft|normal|high] [--color-mode monochrome|color] [--cartridge NAME]`: spools
// each document and hands it to the driver's take_job; `stipple testpage PRINTER` with
// print's --resolution, --media-type, --quality, --color-mode and --cartridge prints the
// built-in test page the same way, its choices checked as print checks them.
class PrintCommand
{
public:
    std::string printer;
    std::vector<std::string> inputs;
    int copies = 1;
    std::string title;
    SheetChoice sheet;
    QualityChoice printing;
    ColorMode colorMode = ColorMode::kMonochrome;
    std::string cartridge; // empty: the job names none
    bool testPage = false;

    int Run() const;
};

// `stipple spool FILE... -o JOB.spool [--copies N] [--media NAME] [--orientation O]` and
// print's --resolution, --media-type, --quality, --color-mode and --cartridge: writes the
// spool file print would hand to the driver, with the driver's default settings.
class SpoolCommand
{
public:
    std::vector<std::string> inputs;
    std::string output;
    int copies = 1;
    std::string title;
    SheetChoice sheet;
    QualityChoice printing;
    ColorMode colorMode = ColorMode::kMonochrome;
    std::string cartridge;

    int Run() const;
};
