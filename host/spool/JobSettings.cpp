#include "JobSettings.h"

#include <Rect.h>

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
