#pragma once

#include <string>
#include <vector>

#include "host/spool/QualityChoice.h"
#include "host/spool/SheetChoice.h"
#include "pipeline/ColorMode.h"

// `stipple preview FILE... -o PATTERN.png [--stage raster|dots] [--window] [--media NAME]
// [--orientation O]` and print's --resolution, --media-type and --quality: renders every page
// as the driver would, to PNG: the page bitmap at the resolution before halftoning, or the
// black and white dots the printer gets.
class PreviewCommand
{
public:
    enum class Stage { Raster, Dots };

    std::vector<std::string> inputs;
    std::string outputPattern;
    Stage stage = Stage::Dots;
    bool window = false;
    SheetChoice sheet;
    QualityChoice printing;
    ColorMode colorMode = ColorMode::kMonochrome;
    std::string cartridge;

    int Run() const;
};
