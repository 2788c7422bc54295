// A transport add-on for the tests. It appends one line per call, and one per Write with the
// bytes in hex, to the file named by $STIPPLE_RECORDING_LOG, so that the log outlives the
// add-on being unloaded. Built in four forms: a working one, one whose init_transport
// returns null (RECORDING_NULL_STREAM), one without exit_transport (RECORDING_WITHOUT_EXIT)
// and one whose exit_transport reports that the last bytes did not go out
// (RECORDING_FAILING_EXIT). It stays clear of std::to_string, whose digit table the loader
// shares between libraries and which would keep the add-on from ever being unloaded.

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <string>

#include <DataIO.h>
#include <Message.h>

namespace
{

void record(const std::string& line)
{
    const char* path = std::getenv("STIPPLE_RECORDING_LOG");
    if (path == nullptr)
        return;
    FILE* log = std::fopen(path, "a");
    if (log == nullptr)
        return;
    std::fprintf(log, "%s\n", line.c_str());
    std::fclose(log);
}

std::string image_path()
{
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(&record), &info) == 0 || info.dli_fname == nullptr)
        return "?";
    return info.dli_fname;
}

std::string hex(const void* data, size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < size; i++) {
        unsigned char byte = static_cast<const unsigned char*>(data)[i];
        text += digits[byte >> 4];
        text += digits[byte & 0xf];
    }
    return text;
}

// "field NAME TYPE COUNT [TEXT]", the text for string fields.
void record_fields(const BMessage* message)
{
    const char* name = nullptr;
    type_code type = 0;
    int32 count = 0;
    for (int32 i = 0; message->GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++) {
        char numbers[32];
        std::snprintf(numbers, sizeof(numbers), " %u %d", unsigned(type), int(count));
        std::string line = std::string("field ").append(name).append(numbers);
        const char* text = nullptr;
        if (type == B_STRING_TYPE && message->FindString(name, &text) == B_OK)
            line.append(" ").append(text);
        record(line);
    }
}

class RecordingStream : public BDataIO
{
public:
    ssize_t Write(const void* buffer, size_t size) override
    {
        record("write " + hex(buffer, size));
        return ssize_t(size);
    }
};

RecordingStream* stream = nullptr;

__attribute__((destructor)) void record_unload()
{
    record("unload");
}

} // namespace

extern "C" __attribute__((visibility("default"))) BDataIO* init_transport(BMessage* message)
{
    char what[32];
    std::snprintf(what, sizeof(what), " what=%u", unsigned(message->what));
    record("init " + image_path() + what);
    record_fields(message);
#ifdef RECORDING_NULL_STREAM
    return nullptr;
#else
    stream = new RecordingStream;
    return stream;
#endif
}

#ifndef RECORDING_WITHOUT_EXIT
extern "C" __attribute__((visibility("default"))) status_t exit_transport()
{
    record("exit");
    delete stream;
    stream = nullptr;
#ifdef RECORDING_FAILING_EXIT
    return B_DEVICE_FULL;
#else
    return B_OK;
#endif
}
#endif
