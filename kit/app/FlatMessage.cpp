/*
 * Turns a list of message fields into one little-endian run of bytes and back: a 20-byte header,
 * then the fields in list order. Writing takes two steps: FlattenedSize tells how much room is
 * needed, then Write fills it without checking bounds. Reading checks each length and count
 * against the bytes that remain, and either fills the caller's list or, given null, just checks. A
 * nested message is an item whose bytes are again a flattened message, so Read, ReadField, the
 * item readers and CheckItem call one another in a cycle, which the level passed along keeps
 * finite.
 */
#include "FlatMessage.h"

#include <ByteOrder.h>

#include <cstring>
#include <string_view>
#include <unordered_set>

namespace FlatMessage
{

namespace
{

constexpr char kMagic[4] = {'S', 'M', 'S', 'G'};
constexpr uint16 kVersion = 1;
constexpr uint8 kFixedSizeFlag = 0x01;
// Type (4), flags (1), name length (1) and item count (4), in the order WriteField puts them.
constexpr size_t kFieldHeaderSize = 10;
// The smallest field: its header, a one-byte name and one empty variable-size item.
constexpr size_t kMinFieldSize = kFieldHeaderSize + 1 + 4;

// Walks a byte range; every read checks what remains first.
class Reader
{
public:
    Reader(const char* data, size_t size) : fData(data), fRemaining(size) {}

    size_t Remaining() const { return fRemaining; }

    bool ReadU8(uint8* value)
    {
        const char* bytes = Take(1);
        if (bytes == nullptr)
            return false;
        *value = uint8(bytes[0]);
        return true;
    }

    bool ReadU32(uint32* value)
    {
        const char* bytes = Take(4);
        if (bytes == nullptr)
            return false;
        *value = load_le32(bytes);
        return true;
    }

    // The next `size` bytes, or null when fewer remain.
    const char* Take(size_t size)
    {
        if (size > fRemaining)
            return nullptr;
        const char* bytes = fData;
        fData += size;
        fRemaining -= size;
        return bytes;
    }

private:
    const char* fData;
    size_t fRemaining;
};

// Advances without bounds checks: the buffer must have room for FlattenedSize bytes, so FieldSize
// and WriteField have to change together.
class Writer
{
public:
    explicit Writer(char* out) : fOut(out) {}

    void U8(uint8 value) { *fOut++ = char(value); }
    void U16(uint16 value)
    {
        store_le16(fOut, value);
        fOut += 2;
    }
    void U32(uint32 value)
    {
        store_le32(fOut, value);
        fOut += 4;
    }
    // Returns where the copy starts, so that the caller can swap the copied bytes in place.
    char* Bytes(const void* data, size_t size)
    {
        char* start = fOut;
        if (size > 0)
            std::memcpy(fOut, data, size);
        fOut += size;
        return start;
    }

private:
    char* fOut;
};

// A fixed-size field stores one item size for all its items, a variable-size field one per item.
// Two fixed items of 4 bytes named "x" take 10 + 1 + 8 + 4 = 23 bytes; one variable item of 3
// bytes under that name takes 10 + 1 + 3 + 4 = 18.
size_t FieldSize(const MessageField& field)
{
    size_t size = kFieldHeaderSize + field.Name().size() + field.Bytes().size();
    if (field.Sizing() == ItemSizing::Fixed)
        return size + 4;
    return size + 4 * size_t(field.CountItems());
}

void WriteField(Writer& writer, const MessageField& field)
{
    bool fixed = field.Sizing() == ItemSizing::Fixed;
    writer.U32(field.Type());
    writer.U8(fixed ? kFixedSizeFlag : 0);
    writer.U8(uint8(field.Name().size()));
    writer.U32(uint32(field.CountItems()));
    writer.Bytes(field.Name().data(), field.Name().size());
    if (fixed) {
        writer.U32(uint32(field.FixedItemSize()));
        const std::vector<char>& bytes = field.Bytes();
        char* items = writer.Bytes(bytes.data(), bytes.size());
        // The swap is done in the output, so the field itself stays in host order.
        swap_to_little_endian(items, bytes.size(), MessageField::ElementWidth(field.Type()));
        return;
    }
    for (int32 i = 0; i < field.CountItems(); i++) {
        writer.U32(uint32(field.ItemSize(i)));
        writer.Bytes(field.ItemData(i), field.ItemSize(i));
    }
}

bool CheckFieldShape(type_code type, uint8 flags)
{
    if (type == B_ANY_TYPE || (flags & ~kFixedSizeFlag) != 0)
        return false;
    // The flag must agree with the sizing SizingFor settles on for the type, the same rule
    // BMessage::AddData follows when it creates a field.
    ItemSizing sizing = (flags & kFixedSizeFlag) != 0 ? ItemSizing::Fixed : ItemSizing::Variable;
    return MessageField::SizingFor(type, sizing) == sizing;
}

bool ReadFixedItems(Reader& reader, type_code type, uint32 count, int32 level,
                    std::string_view name, std::vector<MessageField>* fields)
{
    uint32 itemSize;
    if (!reader.ReadU32(&itemSize) || itemSize == 0)
        return false;
    size_t known = MessageField::KnownItemSize(type);
    // Dividing avoids the overflow that count * itemSize could run into. With 10 bytes left and
    // items of 4, a count of 3 fails because 10 / 4 is 2.
    if ((known != 0 && itemSize != known) || count > reader.Remaining() / itemSize)
        return false;
    const char* items = reader.Take(size_t(count) * itemSize);
    for (uint32 i = 0; i < count; i++) {
        if (!CheckItem(type, items + size_t(i) * itemSize, itemSize, level))
            return false;
    }
    if (fields != nullptr) {
        MessageField& field =
            fields->emplace_back(std::string(name), type, ItemSizing::Fixed, itemSize);
        field.AddFixedItems(items, count);
        field.SwapToLittleEndian();
    }
    return true;
}

bool ReadVariableItems(Reader& reader, type_code type, uint32 count, int32 level,
                       std::string_view name, std::vector<MessageField>* fields)
{
    // Every item carries at least its four-byte size.
    if (count > reader.Remaining() / 4)
        return false;
    // Stays valid through the loop below: nested checks run with null `fields`, so nothing is
    // appended to the vector meanwhile.
    MessageField* field = nullptr;
    if (fields != nullptr) {
        field = &fields->emplace_back(std::string(name), type, ItemSizing::Variable, 0);
        field->Reserve(count);
    }
    for (uint32 i = 0; i < count; i++) {
        uint32 size;
        if (!reader.ReadU32(&size))
            return false;
        const char* item = reader.Take(size);
        if (item == nullptr || !CheckItem(type, item, size, level))
            return false;
        if (field != nullptr)
            field->AddItem(item, size);
    }
    return true;
}

bool ReadField(Reader& reader, int32 level, std::unordered_set<std::string_view>& names,
               std::vector<MessageField>* fields)
{
    uint32 type;
    uint8 flags;
    uint8 nameLength;
    uint32 count;
    if (!reader.ReadU32(&type) || !reader.ReadU8(&flags) || !reader.ReadU8(&nameLength) ||
        !reader.ReadU32(&count))
        return false;
    if (!CheckFieldShape(type, flags) || nameLength == 0 || count == 0)
        return false;
    const char* nameData = reader.Take(nameLength);
    if (nameData == nullptr || std::memchr(nameData, '\0', nameLength) != nullptr)
        return false;
    std::string_view name(nameData, nameLength);
    // Names are unique within one message. The views point into the input, so remembering them
    // copies no text.
    if (!names.insert(name).second)
        return false;
    if ((flags & kFixedSizeFlag) != 0)
        return ReadFixedItems(reader, type, count, level, name, fields);
    return ReadVariableItems(reader, type, count, level, name, fields);
}

} // namespace

bool CheckItem(type_code type, const char* data, size_t size, int32 level)
{
    if (type == B_STRING_TYPE)
        return size > 0 && data[size - 1] == '\0';
    if (type != B_MESSAGE_TYPE)
        return true;
    size_t total;
    // The outermost message is level 0, so a message at level 16 can still be read but may hold no
    // further one. The item must be exactly one message, with no bytes after it.
    if (level >= kMaxNesting || ReadPrefix(data, size, &total) != B_OK || total != size)
        return false;
    return Read(data, size, level + 1, nullptr, nullptr) == B_OK;
}

size_t FlattenedSize(const std::vector<MessageField>& fields)
{
    size_t size = kHeaderSize;
    for (const MessageField& field : fields)
        size += FieldSize(field);
    return size;
}

void Write(uint32 what, const std::vector<MessageField>& fields, char* out)
{
    Writer writer(out);
    writer.Bytes(kMagic, sizeof(kMagic));
    writer.U16(kVersion);
    writer.U16(0);
    writer.U32(uint32(FlattenedSize(fields)));
    writer.U32(what);
    writer.U32(uint32(fields.size()));
    for (const MessageField& field : fields)
        WriteField(writer, field);
}

status_t ReadPrefix(const char* data, size_t available, size_t* totalSize)
{
    // The size test comes first, so the reads after it stay within the 12 bytes of the prefix.
    if (available < kPrefixSize || std::memcmp(data, kMagic, sizeof(kMagic)) != 0 ||
        load_le16(data + 4) != kVersion || load_le16(data + 6) != 0)
        return B_BAD_DATA;
    // Whether that many bytes are present is left to the caller to compare.
    size_t total = load_le32(data + 8);
    if (total < kHeaderSize || total > kMaxSize)
        return B_BAD_DATA;
    *totalSize = total;
    return B_OK;
}

status_t Read(const char* data, size_t available, int32 level, uint32* what,
              std::vector<MessageField>* fields)
{
    size_t total;
    // More bytes than the message takes are fine; the rest is ignored.
    if (ReadPrefix(data, available, &total) != B_OK || total > available)
        return B_BAD_DATA;
    Reader reader(data + kPrefixSize, total - kPrefixSize);
    uint32 code = 0;
    uint32 fieldCount = 0;
    // These two reads cannot fail: ReadPrefix refused totals below 20, so at least 8 bytes follow
    // the prefix.
    reader.ReadU32(&code);
    reader.ReadU32(&fieldCount);
    // A field takes at least 15 bytes, so 30 remaining bytes allow 2 fields at most. This also
    // bounds the reservations below.
    if (fieldCount > reader.Remaining() / kMinFieldSize)
        return B_BAD_DATA;
    if (fields != nullptr)
        fields->reserve(fieldCount);
    std::unordered_set<std::string_view> names;
    names.reserve(fieldCount);
    for (uint32 i = 0; i < fieldCount; i++) {
        // On failure `fields` may keep what was parsed so far, while `what` is untouched.
        if (!ReadField(reader, level, names, fields))
            return B_BAD_DATA;
    }
    if (reader.Remaining() != 0)
        return B_BAD_DATA;
    if (what != nullptr)
        *what = code;
    return B_OK;
}

} // namespace FlatMessage
