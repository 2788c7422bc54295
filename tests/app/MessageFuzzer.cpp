// Unflattens arbitrary bytes from memory and from a stream. Both readers must agree, a failure
// must leave the message empty, and a message that unflattens must flatten back to exactly
// the bytes it came from: the form has a single spelling for every message.
#include <DataIO.h>
#include <Message.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);

    BMessage fromMemory(1);
    fromMemory.AddInt32("stale", 1);
    status_t memoryStatus = fromMemory.Unflatten(bytes, size);

    BMemoryIO stream(static_cast<const void*>(bytes), size);
    BMessage fromStream(1);
    fromStream.AddInt32("stale", 1);
    status_t streamStatus = fromStream.Unflatten(&stream);

    Check(memoryStatus == streamStatus);
    if (memoryStatus != B_OK) {
        Check(fromMemory.IsEmpty() && fromStream.IsEmpty());
        return 0;
    }

    ssize_t flatSize = fromMemory.FlattenedSize();
    Check(flatSize > 0 && size_t(flatSize) <= size);
    Check(stream.Position() == flatSize);
    std::vector<char> flat(static_cast<size_t>(flatSize));
    Check(fromMemory.Flatten(flat.data(), flatSize) == B_OK);
    Check(std::memcmp(flat.data(), bytes, flat.size()) == 0);

    BMallocIO again;
    Check(fromStream.Flatten(&again) == B_OK);
    Check(again.BufferLength() == flat.size());
    Check(std::memcmp(again.Buffer(), flat.data(), flat.size()) == 0);

    // Walking the fields touches every item the reader accepted.
    const char* name;
    type_code type;
    int32 count;
    for (int32 i = 0; fromMemory.GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++) {
        for (int32 j = 0; j < count; j++) {
            const void* item;
            ssize_t itemSize;
            Check(fromMemory.FindData(name, type, j, &item, &itemSize) == B_OK);
            if (type == B_MESSAGE_TYPE) {
                BMessage nested;
                Check(fromMemory.FindMessage(name, j, &nested) == B_OK);
                Check(nested.FlattenedSize() == itemSize);
            }
        }
    }
    return 0;
}
