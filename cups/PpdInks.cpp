/*
 * Writes and reads the two PPD lines that carry a model's inks and media to the filter. Writer and
 * reader build the start of a line with the same line_start, and leave the values to the catalog's
 * own functions, so what one writes the other finds.
 */
#include "cups/PpdInks.h"

#include <fstream>
#include <optional>

#include <Errors.h>

namespace
{

std::string line_start(const char* keyword)
{
    return std::string("*") + keyword + ": \"";
}

// The quoted value of the PPD's line for keyword; none when it has none or cannot be read.
std::optional<std::string> read_ppd_value(const char* path, const char* keyword)
{
    std::ifstream file(path);
    const std::string start = line_start(keyword);
    std::string line;
    while (std::getline(file, line)) {
        // With a carriage return left on, the closing quote would not be the last character.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The length test keeps the opening quote from passing as the closing one. For
        // *StippleInks: "cmyk" the start is 15 characters of 20, which leaves 4 for the value.
        if (line.starts_with(start) && line.size() > start.size() && line.back() == '"')
            return line.substr(start.size(), line.size() - start.size() - 1);
    }
    return std::nullopt;
}

} // namespace

std::string ppd_inks_line(ModelInks inks)
{
    if (inks == ModelInks::kBlackOnly)
        return "";
    return line_start(kPpdInksKeyword) + model_inks_name(inks) + "\"\n";
}

ModelInks read_ppd_inks(const char* path)
{
    const std::optional<std::string> inks = read_ppd_value(path, kPpdInksKeyword);
    return inks ? find_model_inks(*inks) : ModelInks::kBlackOnly;
}

std::string ppd_media_line(std::span<const MediaType> media)
{
    return line_start(kPpdMediaKeyword) + media_list_words(media) + "\"\n";
}

status_t read_ppd_media(const char* path, std::vector<MediaType>* media, std::string* problem)
{
    const std::optional<std::string> words = read_ppd_value(path, kPpdMediaKeyword);
    if (!words) {
        *media = every_media_type();
        return B_OK;
    }
    if (read_media_list(*words, media, problem) != B_OK) {
        *problem = "The PPD's " + std::string(kPpdMediaKeyword) + " is damaged: " + *problem;
        return B_BAD_DATA;
    }
    return B_OK;
}
