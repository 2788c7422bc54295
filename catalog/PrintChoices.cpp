#include "PrintChoices.h"

#include <algorithm>
#include <strings.h>
#include <vector>

namespace
{

constexpr PrintResolution kResolutions[] = {
    {"180", 180, 180},
    {"360", 360, 360},
    {"720x360", 720, 360},
};

// The codes are those Ghostscript's bjc600 device sends for its media types. It has none for
// glossy film and glossy photo paper: theirs are those Gutenprint 5.3's Canon driver sends
// for its "High Gloss Film" and "Glossy Photo Paper" to the BJC-4300, BJC-210 and BJC-80
// (ESC ( l 14 60 and 14 50, ESC ( c medium 6 and 5; to the BJC-1000 it sends ESC ( l 14 70
// and 14 60 with the same ESC ( c). The ink limits and dot gains are this driver's own:
// paper spreads a dot most, coated and glossy paper less, film hardly at all and takes less
// ink before it pools, glossy film's ink-receiving coat more than a transparency's; thick
// media are treated as paper.
constexpr MediaType kMediaTypes[] = {
    {"plain", "stationery", "Plain paper", 0x00, 0x00, 1.0, 0.20},
    {"coated", "stationery-coated", "Coated paper", 0x10, 0x00, 1.0, 0.30},
    {"transparency", "transparency", "Transparency film", 0x20, 0x00, 0.75, 0.45},
    {"glossy-film", "photographic-film", "Glossy film", 0x60, 0x00, 0.85, 0.40},
    {"glossy-paper", "photographic-glossy", "Glossy photo paper", 0x50, 0x00, 1.0, 0.35},
    {"envelope", "envelope", "Envelope", 0x80, 0x01, 1.0, 0.20},
    {"card", "cardstock", "Card", 0x90, 0x01, 1.0, 0.25},
    {"other", "other", "Other thick media", 0xF0, 0x01, 1.0, 0.20},
};

constexpr PrintQuality kQualities[] = {
    {"normal", 0x00, 0x00, "360"},
    {"draft", 0x02, 0x00, "180"},
    {"high", 0x01, 0x10, "720x360"},
};

template <typename Entry>
const Entry* find_named(std::span<const Entry> entries, const std::string& name)
{
    auto found = std::find_if(entries.begin(), entries.end(), [&name](const Entry& entry) {
        return strcasecmp(entry.name, name.c_str()) == 0;
    });
    return found != entries.end() ? &*found : nullptr;
}

template <typename Entry> std::string names_of(std::span<const Entry> entries)
{
    std::vector<std::string> names;
    for (const Entry& entry : entries)
        names.emplace_back(entry.name);
    return join_names(names);
}

} // namespace

std::span<const PrintResolution> bjc_print_resolutions()
{
    return kResolutions;
}

const PrintResolution* find_print_resolution(const std::string& name)
{
    return find_named(bjc_print_resolutions(), name);
}

std::span<const MediaType> bjc_media_types()
{
    return kMediaTypes;
}

const MediaType* find_media_type(const std::string& name)
{
    return find_named(bjc_media_types(), name);
}

const MediaType* find_pwg_media_type(const std::string& pwgName)
{
    for (const MediaType& media : bjc_media_types()) {
        if (pwgName == media.pwgName)
            return &media;
    }
    return nullptr;
}

std::span<const PrintQuality> bjc_print_qualities()
{
    return kQualities;
}

const PrintQuality* find_print_quality(const std::string& name)
{
    return find_named(bjc_print_qualities(), name);
}

std::string join_names(std::span<const std::string> names)
{
    std::string joined;
    for (const std::string& name : names)
        joined += (joined.empty() ? "" : ", ") + name;
    return joined;
}

std::string media_type_names()
{
    return names_of(bjc_media_types());
}

std::string print_quality_names()
{
    return names_of(bjc_print_qualities());
}
