/*
 * Puts a user's choice of resolution, medium and quality into a job's settings, and checks
 * settings already spooled against a printer model. Apply looks the names up in the catalogue,
 * narrowed to the model when one is given; a null model stands for any printer. CheckResolution
 * and CheckMedia go the other way, from stored values back to what the model offers. The helpers
 * word the refusals, each with a list of the names that would be taken.
 */
#include "QualityChoice.h"

#include <Message.h>

#include "catalog/PrintChoices.h"
#include "catalog/PrinterModel.h"

namespace
{

std::string resolutions_of(const PrinterModel* model)
{
    std::vector<std::string> names;
    for (const PrintResolution& resolution : bjc_print_resolutions()) {
        if (model == nullptr || model->HasResolution(resolution.name))
            names.emplace_back(resolution.name);
    }
    return join_names(names);
}

std::span<const MediaType> media_of(const PrinterModel* model)
{
    return model != nullptr ? std::span<const MediaType>(model->media) : bjc_media_types();
}

// B_OK with the medium of that name the model (else any model) takes.
status_t choose_media(const std::string& name, const PrinterModel* model, const MediaType** media,
                      std::string* problem)
{
    *media = find_media_type(name, media_of(model));
    // The message depends on why the lookup failed: a medium in the general list was turned down
    // by this model, any other name does not exist at all.
    if (*media != nullptr)
        return B_OK;
    *problem = (model != nullptr && find_media_type(name) != nullptr
                    ? "the " + model->name + " takes no media type \"" + name + "\""
                    : "there is no media type \"" + name + "\"") +
               "; the media types are: " + media_type_names(media_of(model));
    return B_BAD_VALUE;
}

bool prints_at(const PrinterModel* model, const PrintResolution& resolution)
{
    return model == nullptr || model->HasResolution(resolution.name);
}

void set_string(BMessage* settings, const char* name, const char* value)
{
    // AddString appends to the values already under a name, and a lookup finds the first, so
    // without the removal the old value would stay in force.
    settings->RemoveName(name);
    settings->AddString(name, value);
}

void set_resolution(BMessage* settings, const PrintResolution& resolution)
{
    settings->RemoveName("xres");
    settings->RemoveName("yres");
    settings->AddInt64("xres", int64(resolution.xres));
    settings->AddInt64("yres", int64(resolution.yres));
}

} // namespace

status_t QualityChoice::Apply(BMessage* settings, const PrinterModel* model,
                              std::string* problem) const
{
    // All three names are looked up before the first setting is changed, so a refused choice
    // leaves *settings as it was. An empty name means nothing was chosen.
    const PrintResolution* chosen = nullptr;
    if (!resolution.empty()) {
        chosen = find_print_resolution(resolution);
        if (chosen == nullptr || !prints_at(model, *chosen)) {
            *problem = (chosen == nullptr
                            ? "there is no resolution \"" + resolution + "\""
                            : "the " + model->name + " does not print at " + resolution + " dpi") +
                       "; the resolutions are: " + resolutions_of(model);
            return B_BAD_VALUE;
        }
    }
    const MediaType* media = nullptr;
    if (!mediaType.empty() && choose_media(mediaType, model, &media, problem) != B_OK)
        return B_BAD_VALUE;
    const PrintQuality* level = nullptr;
    if (!quality.empty() && (level = find_print_quality(quality)) == nullptr) {
        *problem = "there is no print quality \"" + quality +
                   "\"; the qualities are: " + print_quality_names();
        return B_BAD_VALUE;
    }
    // A resolution the user named wins over the one that comes with the quality. If the model does
    // not print at the quality's own, "360" takes its place. Both lookups are used unchecked, so
    // every quality's resolution, and "360" itself, must be in the catalogue.
    if (chosen == nullptr && level != nullptr) {
        const PrintResolution* own = find_print_resolution(level->resolution);
        chosen = prints_at(model, *own) ? own : find_print_resolution("360");
    }
    // With neither a resolution nor a quality chosen, the xres and yres already in the settings
    // stay.
    if (chosen != nullptr)
        set_resolution(settings, *chosen);
    if (media != nullptr)
        set_string(settings, kMediaTypeKey, media->name);
    if (level != nullptr)
        set_string(settings, kPrintQualityKey, level->name);
    return B_OK;
}

status_t QualityChoice::CheckResolution(const BMessage& settings, const PrinterModel& model,
                                        std::string* problem)
{
    const int64 xres = settings.FindInt64("xres");
    const int64 yres = settings.FindInt64("yres");
    // Only a pair that matches a catalogue resolution the model lacks is refused; a pair that
    // matches none passes. Both numbers have to match, since a resolution may differ across and
    // down.
    for (const PrintResolution& resolution : bjc_print_resolutions()) {
        if (xres == int64(resolution.xres) && yres == int64(resolution.yres) &&
            !model.HasResolution(resolution.name)) {
            *problem = "it was spooled at " + std::string(resolution.name) + " dpi, and the " +
                       model.name +
                       " does not print at it; the resolutions are: " + resolutions_of(&model);
            return B_BAD_VALUE;
        }
    }
    return B_OK;
}

status_t QualityChoice::CheckMedia(const BMessage& settings, const PrinterModel& model,
                                   std::string* problem)
{
    const char* name = nullptr;
    // Settings that name no medium fit every model.
    if (settings.FindString(kMediaTypeKey, &name) != B_OK)
        return B_OK;
    const MediaType* media = nullptr;
    // choose_media has already put its reason in *problem, which is then set behind the words
    // about the spool file. The medium it finds is not needed here.
    if (choose_media(name, &model, &media, problem) == B_OK)
        return B_OK;
    *problem = "it was spooled for a medium the printer does not take: " + *problem;
    return B_BAD_VALUE;
}
