#include "PrintChoices.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <strings.h>
#include <vector>

#include <Errors.h>

namespace
{

constexpr PrintResolution kResolutions[] = {
    {"180", 180, 180},
    {"360", 360, 360},
    {"720x360", 720, 360},
};

// The codes are those Ghostscript's bjc600 device sends for its media types. It has none for
// glossy film and glossy photo paper: theirs are those Gutenprint 5.3's Canon driver sends
// for its "High Gloss Film" and "Glossy Photo Paper" to the BJC-80, 210, 240, 250, 4000,
// 4300, 4400 and 5100 (ESC ( l 14 60 and 14 50); a model that takes them by other codes says so in
// its model file. Only the models whose files name them are offered them. The ink limits and dot
// gains are this driver's own: paper spreads a dot most, coated and glossy paper less, film hardly
// at all and takes less ink before it pools, glossy film's ink-receiving coat more than a
// transparency's; thick media are treated as paper.
constexpr MediaType kMediaTypes[] = {
    {"plain", "stationery", "Plain paper", 0x00, 0x00, 0x00, 1.0, 0.20},
    {"coated", "stationery-coated", "Coated paper", 0x10, 0x10, 0x00, 1.0, 0.30},
    {"transparency", "transparency", "Transparency film", 0x20, 0x20, 0x00, 0.75, 0.45},
    {"glossy-film", "photographic-film", "Glossy film", 0x60, 0x60, 0x00, 0.85, 0.40},
    {"glossy-paper", "photographic-glossy", "Glossy photo paper", 0x50, 0x50, 0x00, 1.0, 0.35},
    {"envelope", "envelope", "Envelope", 0x80, 0x80, 0x01, 1.0, 0.20},
    {"card", "cardstock", "Card", 0x90, 0x90, 0x01, 1.0, 0.25},
    {"other", "other", "Other thick media", 0xF0, 0xF0, 0x01, 1.0, 0.20},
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

std::vector<MediaType> every_media_type()
{
    return {bjc_media_types().begin(), bjc_media_types().end()};
}

std::vector<MediaType> bjc_class_media()
{
    std::vector<MediaType> media;
    for (const char* name : {"plain", "coated", "transparency", "envelope", "card", "other"})
        media.push_back(*find_media_type(name));
    return media;
}

const MediaType* find_media_type(const std::string& name, std::span<const MediaType> media)
{
    return find_named(media, name);
}

const MediaType* find_pwg_media_type(const std::string& pwgName, std::span<const MediaType> media)
{
    for (const MediaType& medium : media) {
        if (pwgName == medium.pwgName)
            return &medium;
    }
    return nullptr;
}

namespace
{

// "0x70": a medium's code, the high nibble of a byte.
bool read_media_code(const std::string& text, unsigned char* code)
{
    unsigned value = 0;
    int length = 0;
    if (text.size() != 4 || std::sscanf(text.c_str(), "0x%2x%n", &value, &length) != 1 ||
        length != 4 || (value & 0x0F) != 0)
        return false;
    *code = static_cast<unsigned char>(value);
    return true;
}

} // namespace

status_t read_media_list(const std::string& words, std::vector<MediaType>* media,
                         std::string* problem)
{
    std::vector<MediaType> read;
    std::istringstream values(words);
    std::string word;
    while (values >> word) {
        const size_t equals = word.find('=');
        const std::string name = word.substr(0, equals);
        const MediaType* known = find_media_type(name);
        if (known == nullptr) {
            *problem = "there is no media type \"" + name +
                       "\"; the media types are: " + media_type_names();
            return B_BAD_DATA;
        }
        if (find_media_type(name, read) != nullptr) {
            *problem = "media names \"" + name + "\" twice";
            return B_BAD_DATA;
        }
        MediaType medium = *known;
        if (equals != std::string::npos &&
            !read_media_code(word.substr(equals + 1), &medium.supplyCode)) {
            *problem = "the code of " + name + " is a byte in hex whose low nibble is 0, as 0x70";
            return B_BAD_DATA;
        }
        read.push_back(medium);
    }
    if (read.empty() || read.front().name != bjc_media_types().front().name) {
        *problem = "media names plain first, the medium of a job that names none";
        return B_BAD_DATA;
    }
    *media = std::move(read);
    return B_OK;
}

std::string media_list_words(std::span<const MediaType> media)
{
    std::string words;
    for (const MediaType& medium : media) {
        words += (words.empty() ? "" : " ") + std::string(medium.name);
        if (medium.supplyCode != find_media_type(medium.name)->supplyCode) {
            char code[8];
            std::snprintf(code, sizeof(code), "=0x%02x", medium.supplyCode);
            words += code;
        }
    }
    return words;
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

std::string media_type_names(std::span<const MediaType> media)
{
    return names_of(media);
}

std::string print_quality_names()
{
    return names_of(bjc_print_qualities());
}
