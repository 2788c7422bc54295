#pragma once

#include <string>

#include <SupportDefs.h>

class BMessage;
struct PrinterModel;

// The resolution, medium and quality mode a job asks for on the command line, each by the
// name the catalog gives it (PrintChoices.h) or empty when not chosen. A quality mode
// without a resolution prints at the mode's resolution where the model has it, else at
// 360 dpi; a job that chooses nothing keeps the settings' own.
class QualityChoice
{
public:
    std::string resolution;
    std::string mediaType;
    std::string quality;

    // Puts the choices in the settings' "xres", "yres", "media_type" and "print_quality".
    // B_BAD_VALUE, with *problem, for a name the catalog does not know, or a resolution the
    // model (when one is given) does not print at or a medium it does not take.
    status_t Apply(BMessage* settings, const PrinterModel* model, std::string* problem) const;

    // Whether the model prints at the resolution of those settings (a spool file's): else
    // B_BAD_VALUE, with *problem.
    static status_t CheckResolution(const BMessage& settings, const PrinterModel& model,
                                    std::string* problem);
    // Whether the model takes the medium those settings name, when they name one: else
    // B_BAD_VALUE, with *problem and the model's media.
    static status_t CheckMedia(const BMessage& settings, const PrinterModel& model,
                               std::string* problem);
};
