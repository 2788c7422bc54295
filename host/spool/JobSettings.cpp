/*
 * Builds the settings message a job is spooled with, and checks stored settings before they are
 * used. The defaults serve twice: as settings in their own right, and as the table of keys and
 * types that Check walks. Merge works on a copy of the page settings, so only SetCopies changes a
 * message it is given.
 */
#include "JobSettings.h"

#include <cmath>

#include <Rect.h>

#include "printer/DefaultSettings.h"

namespace
{

const char* type_name(type_code type)
{
    switch (type) {
    case B_INT64_TYPE:
        return "int64";
    case B_INT32_TYPE:
        return "int32";
    case B_RECT_TYPE:
        return "rectangle";
    case B_FLOAT_TYPE:
        return "float";
    default:
        return "another type";
    }
}

bool is_sane_rect(const BRect& rect)
{
    // The edges must differ: a rectangle whose left equals its right is valid to BRect, but is
    // refused here.
    return std::isfinite(rect.left) && std::isfinite(rect.top) && std::isfinite(rect.right) &&
           std::isfinite(rect.bottom) && rect.left < rect.right && rect.top < rect.bottom;
}

// Why the value of a key of the right type cannot be printed with, or null.
const char* value_problem(const BMessage& settings, const char* name, type_code type)
{
    switch (type) {
    case B_RECT_TYPE:
        return is_sane_rect(settings.FindRect(name)) ? nullptr : "is no rectangle of any size";
    case B_INT64_TYPE:
        return settings.FindInt64(name) > 0 ? nullptr : "is no positive resolution";
    case B_FLOAT_TYPE: {
        float value = settings.FindFloat(name);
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
    set_default_page_settings(&settings);
    set_default_job_settings(&settings);
    return settings;
}

BMessage JobSettings::Merge(const BMessage& page, const BMessage& job)
{
    BMessage merged(page);
    const char* name;
    type_code type;
    int32 count;
    for (int32 i = 0; job.GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++) {
        // The page's items go first, so that a name in both messages keeps the job's values alone:
        // 1 in the page settings and 3 in the job settings merge to 3, not to the array 1, 3.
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
    // AddInt32 appends to a name that exists, and FindInt32 would go on returning the old first
    // item.
    settings->RemoveName("copies");
    settings->AddInt32("copies", copies);
}

int32 JobSettings::Copies(const BMessage& settings)
{
    // The stored value is returned unchecked, so 0 or a negative count comes through;
    // check_spool_file tests it against kMaxCopies.
    return settings.HasInt32("copies") ? settings.FindInt32("copies") : 1;
}

// The keys to check and their types are those of the defaults.
bool JobSettings::Check(const BMessage& settings, std::string* problem)
{
    const BMessage defaults = Defaults();
    const char* name;
    type_code expected;
    for (int32 i = 0; defaults.GetInfo(B_ANY_TYPE, i, &name, &expected) == B_OK; i++) {
        type_code type;
        // A missing key is no problem, and a key the defaults do not have is never looked at.
        if (settings.GetInfo(name, &type) != B_OK)
            continue;
        if (type != expected) {
            *problem = std::string("\"") + name + "\" is not of type " + type_name(expected);
            return false;
        }
        // The type matches by now, so the lookups in value_problem find the stored value. An int64
        // of 0 is refused, while an int32 passes whatever it holds.
        if (const char* why = value_problem(settings, name, type)) {
            *problem = std::string("\"") + name + "\" " + why;
            return false;
        }
    }
    return true;
}
