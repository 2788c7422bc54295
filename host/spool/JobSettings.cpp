#include "JobSettings.h"

#include <cmath>

#include <Rect.h>

namespace
{

struct Key {
    const char* name;
    type_code type;
    const char* typeName;
};

// The keys page setup and job setup write, with their types.
constexpr Key kKeys[] = {
    {"xres", B_INT64_TYPE, "int64"},
    {"yres", B_INT64_TYPE, "int64"},
    {"orientation", B_INT32_TYPE, "int32"},
    {"paper_rect", B_RECT_TYPE, "rectangle"},
    {"printable_rect", B_RECT_TYPE, "rectangle"},
    {"scaling", B_FLOAT_TYPE, "float"},
    {"copies", B_INT32_TYPE, "int32"},
    {"first_page", B_INT32_TYPE, "int32"},
    {"last_page", B_INT32_TYPE, "int32"},
};

bool is_sane_rect(const BRect& rect)
{
    return std::isfinite(rect.left) && std::isfinite(rect.top) && std::isfinite(rect.right) &&
           std::isfinite(rect.bottom) && rect.left < rect.right && rect.top < rect.bottom;
}

// Why the value of a key of the right type cannot be printed with, or null.
const char* value_problem(const BMessage& settings, const Key& key)
{
    switch (key.type) {
    case B_RECT_TYPE:
        return is_sane_rect(settings.FindRect(key.name)) ? nullptr : "is no rectangle of any size";
    case B_INT64_TYPE:
        return settings.FindInt64(key.name) > 0 ? nullptr : "is no positive resolution";
    case B_FLOAT_TYPE: {
        float value = settings.FindFloat(key.name);
        return std::isfinite(value) && value > 0 ? nullptr : "is no positive number";
    }
    default:
        return nullptr;
    }
}

} // namespace

BMessage JobSettings::Defaults()
{
    BMessage settings;
    settings.AddInt64("xres", 360);
    settings.AddInt64("yres", 360);
    settings.AddInt32("orientation", 1);
    settings.AddRect("paper_rect", BRect(0, 0, 612, 792));
    settings.AddRect("printable_rect", BRect(0, 0, 612, 792));
    settings.AddFloat("scaling", 72.0f);
    settings.AddInt32("copies", 1);
    settings.AddInt32("first_page", 1);
    settings.AddInt32("last_page", 65535);
    return settings;
}

BMessage JobSettings::Merge(const BMessage& page, const BMessage& job)
{
    BMessage merged(page);
    const char* name;
    type_code type;
    int32 count;
    for (int32 i = 0; job.GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++) {
        merged.RemoveName(name);
        for (int32 item = 0; item < count; item++) {
            const void* data;
            ssize_t size;
            if (job.FindData(name, type, item, &data, &size) == B_OK)
                merged.AddData(name, type, data, size);
        }
    }
    return merged;
}

void JobSettings::SetCopies(BMessage* settings, int32 copies)
{
    settings->RemoveName("copies");
    settings->AddInt32("copies", copies);
}

bool JobSettings::Check(const BMessage& settings, std::string* problem)
{
    for (const Key& key : kKeys) {
        type_code type;
        if (settings.GetInfo(key.name, &type) != B_OK)
            continue;
        if (type != key.type) {
            *problem = std::string("\"") + key.name + "\" is not of type " + key.typeName;
            return false;
        }
        if (const char* why = value_problem(settings, key)) {
            *problem = std::string("\"") + key.name + "\" " + why;
            return false;
        }
    }
    return true;
}
