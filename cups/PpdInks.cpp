#include "cups/PpdInks.h"

#include <fstream>

namespace
{

std::string line_start()
{
    return std::string("*") + kPpdInksKeyword + ": \"";
}

} // namespace

std::string ppd_inks_line(ModelInks inks)
{
    if (inks == ModelInks::kBlackOnly)
        return "";
    return line_start() + model_inks_name(inks) + "\"\n";
}

ModelInks read_ppd_inks(const char* path)
{
    std::ifstream file(path);
    const std::string start = line_start();
    std::string line;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.starts_with(start) && line.size() > start.size() && line.back() == '"')
            return find_model_inks(line.substr(start.size(), line.size() - start.size() - 1));
    }
    return ModelInks::kBlackOnly;
}
