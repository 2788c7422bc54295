/*
 * Keeps the named, typed fields of a BMessage and turns them into bytes and back through
 * FlatMessage. The typed Add, Find and Replace methods are thin layers over AddData, FindData and
 * ReplaceData, which hold the rules: a name stands for one field, and a field has one type and at
 * least one item. CheckNewItem holds new items to the rules the reader applies to flattened ones.
 * FindData and FindString hand out pointers into the message, which may go stale once it changes.
 * Adding, replacing and unflattening report exhausted memory as B_NO_MEMORY.
 */
#include <Message.h>

#include <Point.h>
#include <Rect.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "FlatMessage.h"
#include "MessageField.h"

// AddPoint, FindPoint and their rectangle counterparts move whole structs as bytes, so padding or
// a further member would change the stored form.
static_assert(sizeof(BPoint) == 8 && sizeof(BRect) == 16,
              "points and rectangles are stored as their float members, back to back");

// Fields stay in the order they were first added, which is also the order they are flattened in.
// Names are unique because AddData looks for an existing field before it appends one. Lookup is a
// linear search.
struct BMessage::Fields {
    std::vector<MessageField> list;

    // The field of that name, or null.
    MessageField* Find(const char* name)
    {
        for (MessageField& field : list) {
            if (field.Name() == name)
                return &field;
        }
        return nullptr;
    }

    const MessageField* Find(const char* name) const
    {
        // The cast lets the search be written once; it changes nothing.
        return const_cast<Fields*>(this)->Find(name);
    }

    // `field` must point into `list`, as its index comes from its distance to the first element.
    // Pointers to this field and those behind it are stale afterwards.
    void Erase(const MessageField* field) { list.erase(list.begin() + (field - list.data())); }
};

namespace
{

bool IsValidName(const char* name)
{
    if (name == nullptr)
        return false;
    // Looks at 256 bytes at most: a result of 256 already means too long, however far the name
    // goes on. The limit of 255 fits the single byte that holds the name length in the flattened
    // form.
    size_t length = strnlen(name, FlatMessage::kMaxNameLength + 1);
    return length > 0 && length <= FlatMessage::kMaxNameLength;
}

// The checks every new item passes, whether it is added or replaces another.
status_t CheckNewItem(const char* name, type_code type, const void* data, ssize_t numBytes)
{
    // The sign is tested before the cast, which would turn -1 into a huge size. Null data is
    // accepted only together with zero bytes.
    if (!IsValidName(name) || type == B_ANY_TYPE || numBytes < 0 ||
        size_t(numBytes) > FlatMessage::kMaxSize || (data == nullptr && numBytes > 0))
        return B_BAD_VALUE;
    size_t known = MessageField::KnownItemSize(type);
    if (known != 0 && size_t(numBytes) != known)
        return B_BAD_VALUE;
    // Level 0, as if this were the outermost message. A nested message is parsed completely here,
    // so a damaged or too deeply nested one is refused when it is added rather than when the
    // result is read back.
    if (!FlatMessage::CheckItem(type, static_cast<const char*>(data), size_t(numBytes), 0))
        return B_BAD_VALUE;
    return B_OK;
}

// Copies the bytes out instead of casting the pointer, since an item need not be aligned for T.
// The copy takes sizeof(T) bytes, so the known item size of `type` must match T. On failure *value
// is left alone, which the Find methods that return a value depend on.
template <typename T>
status_t FindFixed(const BMessage& message, const char* name, type_code type, int32 index, T* value)
{
    if (value == nullptr)
        return B_BAD_VALUE;
    const void* data;
    ssize_t size;
    status_t status = message.FindData(name, type, index, &data, &size);
    if (status == B_OK)
        std::memcpy(static_cast<void*>(value), data, sizeof(T));
    return status;
}

// Reads exactly `size` bytes; a stream that ends first holds a truncated message.
status_t ReadFromStream(BDataIO* stream, char* buffer, size_t size)
{
    while (size > 0) {
        // A stream may deliver less than was asked for, so this goes on until the buffer is full.
        // A negative result is an error code and is passed on as it is.
        ssize_t got = stream->Read(buffer, size);
        if (got < 0)
            return status_t(got);
        if (got == 0)
            return B_BAD_DATA;
        buffer += got;
        size -= size_t(got);
    }
    return B_OK;
}

} // namespace

BMessage::BMessage() : fFields(std::make_unique<Fields>()) {}

BMessage::BMessage(uint32 what) : what(what), fFields(std::make_unique<Fields>()) {}

// Copies the whole field list, so the two messages share nothing and can change independently.
BMessage::BMessage(const BMessage& other)
    : what(other.what), fFields(std::make_unique<Fields>(*other.fFields))
{
}

BMessage& BMessage::operator=(const BMessage& other)
{
    if (this != &other) {
        what = other.what;
        *fFields = *other.fFields;
    }
    return *this;
}

// Defaulted here, where Fields is a complete type, because the owning pointer needs that to delete
// it.
BMessage::~BMessage() = default;

// Field information

status_t BMessage::GetInfo(type_code type, int32 index, const char** nameFound,
                           type_code* typeFound, int32* countFound) const
{
    // Also keeps the countdown below from starting under zero, where it would match the first
    // field.
    if (index < 0)
        return B_BAD_INDEX;
    for (const MessageField& field : fFields->list) {
        if (type != B_ANY_TYPE && field.Type() != type)
            continue;
        // `index` counts matching fields only. With fields of type int32, string and int32, asking
        // for int32 at index 1 passes the first match, skips the string and returns the third
        // field.
        if (index-- > 0)
            continue;
        // The name belongs to the field and is not a copy; it must not be used after the field is
        // removed.
        if (nameFound != nullptr)
            *nameFound = field.Name().c_str();
        if (typeFound != nullptr)
            *typeFound = field.Type();
        if (countFound != nullptr)
            *countFound = field.CountItems();
        return B_OK;
    }
    return B_BAD_INDEX;
}

status_t BMessage::GetInfo(const char* name, type_code* typeFound, int32* countFound) const
{
    if (!IsValidName(name))
        return B_BAD_VALUE;
    // The pointer gives a non-const Fields even in a const method; this reference selects the
    // const Find.
    const Fields& fields = *fFields;
    const MessageField* field = fields.Find(name);
    if (field == nullptr)
        return B_NAME_NOT_FOUND;
    if (typeFound != nullptr)
        *typeFound = field->Type();
    if (countFound != nullptr)
        *countFound = field->CountItems();
    return B_OK;
}

int32 BMessage::CountNames(type_code type) const
{
    // Counts fields, not items: one name with five items counts once.
    if (type == B_ANY_TYPE)
        return int32(fFields->list.size());
    return int32(std::count_if(fFields->list.begin(), fFields->list.end(),
                               [type](const MessageField& field) { return field.Type() == type; }));
}

bool BMessage::IsEmpty() const
{
    return fFields->list.empty();
}

void BMessage::MakeEmpty()
{
    // `what` stays as it is; the Unflatten methods reset it themselves.
    fFields->list.clear();
}

status_t BMessage::RemoveName(const char* name)
{
    // Must come before Find, which compares the name with a std::string and so cannot take null.
    if (!IsValidName(name))
        return B_BAD_VALUE;
    MessageField* field = fFields->Find(name);
    if (field == nullptr)
        return B_NAME_NOT_FOUND;
    fFields->Erase(field);
    return B_OK;
}

status_t BMessage::RemoveData(const char* name, int32 index)
{
    if (!IsValidName(name))
        return B_BAD_VALUE;
    MessageField* field = fFields->Find(name);
    if (field == nullptr)
        return B_NAME_NOT_FOUND;
    // Tested before anything is removed, so a bad index leaves the field whole.
    if (index < 0 || index >= field->CountItems())
        return B_BAD_INDEX;
    // A field lives only as long as it holds an item.
    if (field->CountItems() == 1)
        fFields->Erase(field);
    else
        field->RemoveItem(index);
    return B_OK;
}

// Flattened form

ssize_t BMessage::FlattenedSize() const
{
    size_t size = FlatMessage::FlattenedSize(fFields->list);
    // Errors share the return value with sizes, and callers tell them apart by the sign. The limit
    // is the one ReadPrefix enforces, so no message is written that a reader would refuse for its
    // size.
    if (size > FlatMessage::kMaxSize)
        return B_BAD_VALUE;
    return ssize_t(size);
}

status_t BMessage::Flatten(char* buffer, ssize_t size) const
{
    ssize_t needed = FlattenedSize();
    if (needed < 0)
        return status_t(needed);
    if (buffer == nullptr)
        return B_BAD_VALUE;
    // A negative size ends here as well. A larger buffer is accepted, and the bytes behind the
    // message are left untouched.
    if (size < needed)
        return B_BUFFER_OVERFLOW;
    FlatMessage::Write(what, fFields->list, buffer);
    return B_OK;
}

status_t BMessage::Flatten(BDataIO* stream, ssize_t* size) const
{
    if (stream == nullptr)
        return B_BAD_VALUE;
    ssize_t needed = FlattenedSize();
    if (needed < 0)
        return status_t(needed);
    try {
        // The message is built completely in memory before the stream sees any of it, so a failed
        // allocation writes nothing.
        std::vector<char> buffer(size_t(needed), 0);
        FlatMessage::Write(what, fFields->list, buffer.data());
        status_t status = stream->WriteExactly(buffer.data(), buffer.size());
        if (status != B_OK)
            return status;
    } catch (const std::bad_alloc&) {
        return B_NO_MEMORY;
    }
    // Set only after the write succeeded; on an error the caller's value stays.
    if (size != nullptr)
        *size = needed;
    return B_OK;
}

status_t BMessage::Unflatten(const char* flatBuffer)
{
    size_t total;
    // Reads the 12 bytes of the prefix to learn the total size, so at least that many must be
    // readable at a buffer that is not null.
    if (flatBuffer == nullptr ||
        FlatMessage::ReadPrefix(flatBuffer, FlatMessage::kPrefixSize, &total) != B_OK) {
        MakeEmpty();
        what = 0;
        return flatBuffer == nullptr ? B_BAD_VALUE : B_BAD_DATA;
    }
    // The caller vouches that the buffer holds the whole message its prefix announces.
    return Unflatten(flatBuffer, total);
}

status_t BMessage::Unflatten(const char* flatBuffer, size_t size)
{
    // Emptied before anything is checked, so each failure leaves an empty message with `what` 0.
    // For the same reason the buffer must not lie within this message's own items.
    MakeEmpty();
    what = 0;
    if (flatBuffer == nullptr)
        return B_BAD_VALUE;
    try {
        // Read may leave a half-filled list when it fails; parsing into a local one keeps those
        // fields out of the message.
        std::vector<MessageField> fields;
        uint32 code;
        status_t status = FlatMessage::Read(flatBuffer, size, 0, &code, &fields);
        if (status != B_OK)
            return status;
        fFields->list = std::move(fields);
        what = code;
    } catch (const std::bad_alloc&) {
        return B_NO_MEMORY;
    }
    return B_OK;
}

status_t BMessage::Unflatten(BDataIO* stream)
{
    MakeEmpty();
    what = 0;
    if (stream == nullptr)
        return B_BAD_VALUE;
    try {
        std::vector<char> buffer(FlatMessage::kPrefixSize);
        // Exactly the bytes of one message are taken from the stream, first the prefix and then
        // the rest, so on success the stream stands right behind it.
        status_t status = ReadFromStream(stream, buffer.data(), buffer.size());
        size_t total;
        if (status == B_OK)
            status = FlatMessage::ReadPrefix(buffer.data(), buffer.size(), &total);
        // The buffer grows with what actually arrives, so a size claimed by damaged bytes
        // costs no more memory than the stream delivers.
        constexpr size_t kFirstChunk = 64 * 1024;
        // `total` has a value only when the status is B_OK, so the status is tested first. For a
        // total of 200000 the buffer grows from 12 to 65548, then to 131096, and the last chunk is
        // the 68904 bytes still left.
        while (status == B_OK && buffer.size() < total) {
            size_t have = buffer.size();
            size_t chunk = std::min(total - have, std::max(have, kFirstChunk));
            buffer.resize(have + chunk);
            status = ReadFromStream(stream, buffer.data() + have, chunk);
        }
        if (status != B_OK)
            return status;
        // The prefix is checked a second time here, together with all the fields.
        return Unflatten(buffer.data(), buffer.size());
    } catch (const std::bad_alloc&) {
        return B_NO_MEMORY;
    }
}

// Adding

status_t BMessage::AddData(const char* name, type_code type, const void* data, ssize_t numBytes,
                           bool isFixedSize, int32 count)
{
    if (status_t status = CheckNewItem(name, type, data, numBytes); status != B_OK)
        return status;
    size_t size = size_t(numBytes);
    try {
        MessageField* field = fFields->Find(name);
        // For a name already in use the existing field decides: isFixedSize and count have no
        // effect.
        if (field != nullptr) {
            if (field->Type() != type)
                return B_BAD_TYPE;
            // The flattened form stores one size for all items of such a field, so a field begun
            // with 6-byte items refuses one of 8.
            if (field->Sizing() == ItemSizing::Fixed && size != field->FixedItemSize())
                return B_BAD_VALUE;
            field->AddItem(data, size);
            return B_OK;
        }
        // isFixedSize is a wish; SizingFor has the last word for the type.
        ItemSizing sizing =
            MessageField::SizingFor(type, isFixedSize ? ItemSizing::Fixed : ItemSizing::Variable);
        // ReadFixedItems refuses an item size of zero, so such a field could be written but not
        // read back.
        if (sizing == ItemSizing::Fixed && size == 0)
            return B_BAD_VALUE;
        MessageField added(name, type, sizing, sizing == ItemSizing::Fixed ? size : 0);
        // The expected count is a hint; it is capped so that a wild one costs nothing.
        added.Reserve(size_t(std::clamp(count, 1, 1024)));
        // The item goes in before the field joins the list. If memory runs out on the way, the
        // message does not end up with a field that has no items.
        added.AddItem(data, size);
        fFields->list.push_back(std::move(added));
    } catch (const std::bad_alloc&) {
        return B_NO_MEMORY;
    }
    return B_OK;
}

status_t BMessage::AddBool(const char* name, bool value)
{
    // Stored as one byte that is 0 or 1, independent of how the platform lays out a bool.
    uint8 byte = value ? 1 : 0;
    return AddData(name, B_BOOL_TYPE, &byte, 1);
}

status_t BMessage::AddInt8(const char* name, int8 value)
{
    return AddData(name, B_INT8_TYPE, &value, sizeof(value));
}

// As with the other numbers, the value is handed over in host byte order; conversion to
// little-endian waits until the message is flattened.
status_t BMessage::AddInt16(const char* name, int16 value)
{
    return AddData(name, B_INT16_TYPE, &value, sizeof(value));
}

status_t BMessage::AddInt32(const char* name, int32 value)
{
    return AddData(name, B_INT32_TYPE, &value, sizeof(value));
}

status_t BMessage::AddInt64(const char* name, int64 value)
{
    return AddData(name, B_INT64_TYPE, &value, sizeof(value));
}

status_t BMessage::AddFloat(const char* name, float value)
{
    return AddData(name, B_FLOAT_TYPE, &value, sizeof(value));
}

status_t BMessage::AddDouble(const char* name, double value)
{
    return AddData(name, B_DOUBLE_TYPE, &value, sizeof(value));
}

status_t BMessage::AddString(const char* name, const char* string)
{
    if (string == nullptr)
        return B_BAD_VALUE;
    // The terminating NUL is part of the item, as CheckItem demands: "hi" is stored as 3 bytes,
    // and an empty string as 1. Strings vary in length, hence the false for isFixedSize.
    return AddData(name, B_STRING_TYPE, string, ssize_t(std::strlen(string) + 1), false);
}

status_t BMessage::AddPoint(const char* name, BPoint point)
{
    return AddData(name, B_POINT_TYPE, &point, sizeof(point));
}

status_t BMessage::AddRect(const char* name, BRect rect)
{
    return AddData(name, B_RECT_TYPE, &rect, sizeof(rect));
}

// Stores the flattened bytes, so later changes to `message` do not reach this one. They are
// complete before this message is touched, so a message can even be added to itself.
status_t BMessage::AddMessage(const char* name, const BMessage* message)
{
    if (message == nullptr)
        return B_BAD_VALUE;
    ssize_t size = message->FlattenedSize();
    // A message over the size limit is refused here, before any memory is allocated for it.
    if (size < 0)
        return status_t(size);
    try {
        std::vector<char> flat(size_t(size), 0);
        FlatMessage::Write(message->what, message->fFields->list, flat.data());
        return AddData(name, B_MESSAGE_TYPE, flat.data(), size, false);
    } catch (const std::bad_alloc&) {
        return B_NO_MEMORY;
    }
}

// Finding

status_t BMessage::FindData(const char* name, type_code type, int32 index, const void** data,
                            ssize_t* numBytes) const
{
    if (!IsValidName(name) || data == nullptr)
        return B_BAD_VALUE;
    const Fields& fields = *fFields;
    const MessageField* field = fields.Find(name);
    // Name, type and index are tested in turn, each with its own error code, so a caller can tell
    // a missing field from one of another type or one with too few items. The outputs are set only
    // on success.
    if (field == nullptr)
        return B_NAME_NOT_FOUND;
    if (type != B_ANY_TYPE && field->Type() != type)
        return B_BAD_TYPE;
    if (index < 0 || index >= field->CountItems())
        return B_BAD_INDEX;
    *data = field->ItemData(index);
    if (numBytes != nullptr)
        *numBytes = ssize_t(field->ItemSize(index));
    return B_OK;
}

status_t BMessage::FindData(const char* name, type_code type, const void** data,
                            ssize_t* numBytes) const
{
    return FindData(name, type, 0, data, numBytes);
}

status_t BMessage::FindBool(const char* name, bool* value) const
{
    return FindBool(name, 0, value);
}

status_t BMessage::FindBool(const char* name, int32 index, bool* value) const
{
    uint8 byte;
    status_t status = FindFixed(*this, name, B_BOOL_TYPE, index, &byte);
    // Any nonzero byte reads as true, so that a stored value never makes an invalid bool.
    if (status == B_OK)
        *value = byte != 0;
    return status;
}

// The numeric Find methods do not convert: a field added as int8 gives B_BAD_TYPE when asked for
// as int32. The form without an index takes the first item.
status_t BMessage::FindInt8(const char* name, int8* value) const
{
    return FindFixed(*this, name, B_INT8_TYPE, 0, value);
}

status_t BMessage::FindInt8(const char* name, int32 index, int8* value) const
{
    return FindFixed(*this, name, B_INT8_TYPE, index, value);
}

status_t BMessage::FindInt16(const char* name, int16* value) const
{
    return FindFixed(*this, name, B_INT16_TYPE, 0, value);
}

status_t BMessage::FindInt16(const char* name, int32 index, int16* value) const
{
    return FindFixed(*this, name, B_INT16_TYPE, index, value);
}

status_t BMessage::FindInt32(const char* name, int32* value) const
{
    return FindFixed(*this, name, B_INT32_TYPE, 0, value);
}

status_t BMessage::FindInt32(const char* name, int32 index, int32* value) const
{
    return FindFixed(*this, name, B_INT32_TYPE, index, value);
}

status_t BMessage::FindInt64(const char* name, int64* value) const
{
    return FindFixed(*this, name, B_INT64_TYPE, 0, value);
}

status_t BMessage::FindInt64(const char* name, int32 index, int64* value) const
{
    return FindFixed(*this, name, B_INT64_TYPE, index, value);
}

status_t BMessage::FindFloat(const char* name, float* value) const
{
    return FindFixed(*this, name, B_FLOAT_TYPE, 0, value);
}

status_t BMessage::FindFloat(const char* name, int32 index, float* value) const
{
    return FindFixed(*this, name, B_FLOAT_TYPE, index, value);
}

status_t BMessage::FindDouble(const char* name, double* value) const
{
    return FindFixed(*this, name, B_DOUBLE_TYPE, 0, value);
}

status_t BMessage::FindDouble(const char* name, int32 index, double* value) const
{
    return FindFixed(*this, name, B_DOUBLE_TYPE, index, value);
}

status_t BMessage::FindString(const char* name, const char** string) const
{
    return FindString(name, 0, string);
}

// Hands out a pointer into the message instead of a copy. The text is sure to end in a NUL because
// CheckItem refused items without one, both when adding and when reading.
status_t BMessage::FindString(const char* name, int32 index, const char** string) const
{
    if (string == nullptr)
        return B_BAD_VALUE;
    const void* data;
    status_t status = FindData(name, B_STRING_TYPE, index, &data, nullptr);
    if (status == B_OK)
        *string = static_cast<const char*>(data);
    return status;
}

// Copies the struct as it was stored, which rests on the size asserted at the top.
status_t BMessage::FindPoint(const char* name, BPoint* point) const
{
    return FindFixed(*this, name, B_POINT_TYPE, 0, point);
}

status_t BMessage::FindPoint(const char* name, int32 index, BPoint* point) const
{
    return FindFixed(*this, name, B_POINT_TYPE, index, point);
}

status_t BMessage::FindRect(const char* name, BRect* rect) const
{
    return FindFixed(*this, name, B_RECT_TYPE, 0, rect);
}

status_t BMessage::FindRect(const char* name, int32 index, BRect* rect) const
{
    return FindFixed(*this, name, B_RECT_TYPE, index, rect);
}

status_t BMessage::FindMessage(const char* name, BMessage* message) const
{
    return FindMessage(name, 0, message);
}

status_t BMessage::FindMessage(const char* name, int32 index, BMessage* message) const
{
    if (message == nullptr)
        return B_BAD_VALUE;
    const void* data;
    ssize_t size;
    // `data` points into this message's own field, so it must stay unchanged until the parsing
    // below is done.
    status_t status = FindData(name, B_MESSAGE_TYPE, index, &data, &size);
    if (status != B_OK)
        return status;
    // Unflatten into a message of its own first: `message` may be this very message.
    BMessage found;
    status = found.Unflatten(static_cast<const char*>(data), size_t(size));
    if (status != B_OK)
        return status;
    message->what = found.what;
    // The old fields of `message` move to `found` and are freed with it. Since this comes after
    // the last check, a failure leaves `message` as it was.
    std::swap(message->fFields, found.fFields);
    return B_OK;
}

// Drops the status: a missing field, another type or a bad index all read as false. HasBool or the
// form with a status tells them apart from a stored false.
bool BMessage::FindBool(const char* name, int32 index) const
{
    bool value = false;
    FindBool(name, index, &value);
    return value;
}

int8 BMessage::FindInt8(const char* name, int32 index) const
{
    // FindFixed leaves this untouched on failure, so the initial value is what the caller gets.
    // The other methods that return a value work the same way.
    int8 value = 0;
    FindInt8(name, index, &value);
    return value;
}

int16 BMessage::FindInt16(const char* name, int32 index) const
{
    int16 value = 0;
    FindInt16(name, index, &value);
    return value;
}

int32 BMessage::FindInt32(const char* name, int32 index) const
{
    int32 value = 0;
    FindInt32(name, index, &value);
    return value;
}

int64 BMessage::FindInt64(const char* name, int32 index) const
{
    int64 value = 0;
    FindInt64(name, index, &value);
    return value;
}

float BMessage::FindFloat(const char* name, int32 index) const
{
    float value = 0;
    FindFloat(name, index, &value);
    return value;
}

double BMessage::FindDouble(const char* name, int32 index) const
{
    double value = 0;
    FindDouble(name, index, &value);
    return value;
}

// Null when there is no such string, so the result has to be tested before use.
const char* BMessage::FindString(const char* name, int32 index) const
{
    const char* string = nullptr;
    FindString(name, index, &string);
    return string;
}

BPoint BMessage::FindPoint(const char* name, int32 index) const
{
    // Comes back as default-constructed when nothing is found.
    BPoint point;
    FindPoint(name, index, &point);
    return point;
}

BRect BMessage::FindRect(const char* name, int32 index) const
{
    BRect rect;
    FindRect(name, index, &rect);
    return rect;
}

// Testing for items

bool BMessage::HasData(const char* name, type_code type, int32 index) const
{
    const void* data;
    // Goes through the full lookup, so a field with 2 items has index 1 but not index 2. With
    // B_ANY_TYPE the stored type does not matter.
    return FindData(name, type, index, &data, nullptr) == B_OK;
}

bool BMessage::HasBool(const char* name, int32 index) const
{
    return HasData(name, B_BOOL_TYPE, index);
}

bool BMessage::HasInt8(const char* name, int32 index) const
{
    return HasData(name, B_INT8_TYPE, index);
}

bool BMessage::HasInt16(const char* name, int32 index) const
{
    return HasData(name, B_INT16_TYPE, index);
}

bool BMessage::HasInt32(const char* name, int32 index) const
{
    return HasData(name, B_INT32_TYPE, index);
}

bool BMessage::HasInt64(const char* name, int32 index) const
{
    return HasData(name, B_INT64_TYPE, index);
}

bool BMessage::HasFloat(const char* name, int32 index) const
{
    return HasData(name, B_FLOAT_TYPE, index);
}

bool BMessage::HasDouble(const char* name, int32 index) const
{
    return HasData(name, B_DOUBLE_TYPE, index);
}

bool BMessage::HasString(const char* name, int32 index) const
{
    return HasData(name, B_STRING_TYPE, index);
}

bool BMessage::HasPoint(const char* name, int32 index) const
{
    return HasData(name, B_POINT_TYPE, index);
}

bool BMessage::HasRect(const char* name, int32 index) const
{
    return HasData(name, B_RECT_TYPE, index);
}

bool BMessage::HasMessage(const char* name, int32 index) const
{
    return HasData(name, B_MESSAGE_TYPE, index);
}

// Replacing

status_t BMessage::ReplaceData(const char* name, type_code type, int32 index, const void* data,
                               ssize_t numBytes)
{
    // The new value passes the same checks as an added one, so replacing cannot bring in an item
    // that adding would refuse.
    if (status_t status = CheckNewItem(name, type, data, numBytes); status != B_OK)
        return status;
    MessageField* field = fFields->Find(name);
    // Replacing never creates a field or appends an item; both name and index must already exist.
    if (field == nullptr)
        return B_NAME_NOT_FOUND;
    if (field->Type() != type)
        return B_BAD_TYPE;
    if (index < 0 || index >= field->CountItems())
        return B_BAD_INDEX;
    size_t size = size_t(numBytes);
    // Items of a variable-size field may change their length, for example from the 3 bytes of "hi"
    // to the 6 of "hello".
    if (field->Sizing() == ItemSizing::Fixed && size != field->FixedItemSize())
        return B_BAD_VALUE;
    try {
        field->ReplaceItem(index, data, size);
    } catch (const std::bad_alloc&) {
        return B_NO_MEMORY;
    }
    return B_OK;
}

status_t BMessage::ReplaceBool(const char* name, int32 index, bool value)
{
    // Reduced to 0 or 1 as in AddBool, so both ways of storing a bool give the same byte.
    uint8 byte = value ? 1 : 0;
    return ReplaceData(name, B_BOOL_TYPE, index, &byte, 1);
}

// As in the other short forms, index 0 is replaced and further items of the field stay.
status_t BMessage::ReplaceBool(const char* name, bool value)
{
    return ReplaceBool(name, 0, value);
}

// The type has to match the one the field was created with; a number is not converted to fit.
status_t BMessage::ReplaceInt8(const char* name, int32 index, int8 value)
{
    return ReplaceData(name, B_INT8_TYPE, index, &value, sizeof(value));
}

status_t BMessage::ReplaceInt8(const char* name, int8 value)
{
    return ReplaceInt8(name, 0, value);
}

status_t BMessage::ReplaceInt16(const char* name, int32 index, int16 value)
{
    return ReplaceData(name, B_INT16_TYPE, index, &value, sizeof(value));
}

status_t BMessage::ReplaceInt16(const char* name, int16 value)
{
    return ReplaceInt16(name, 0, value);
}

status_t BMessage::ReplaceInt32(const char* name, int32 index, int32 value)
{
    return ReplaceData(name, B_INT32_TYPE, index, &value, sizeof(value));
}

status_t BMessage::ReplaceInt32(const char* name, int32 value)
{
    return ReplaceInt32(name, 0, value);
}

status_t BMessage::ReplaceInt64(const char* name, int32 index, int64 value)
{
    return ReplaceData(name, B_INT64_TYPE, index, &value, sizeof(value));
}

status_t BMessage::ReplaceInt64(const char* name, int64 value)
{
    return ReplaceInt64(name, 0, value);
}

status_t BMessage::ReplaceFloat(const char* name, int32 index, float value)
{
    return ReplaceData(name, B_FLOAT_TYPE, index, &value, sizeof(value));
}

status_t BMessage::ReplaceFloat(const char* name, float value)
{
    return ReplaceFloat(name, 0, value);
}

status_t BMessage::ReplaceDouble(const char* name, int32 index, double value)
{
    return ReplaceData(name, B_DOUBLE_TYPE, index, &value, sizeof(value));
}

status_t BMessage::ReplaceDouble(const char* name, double value)
{
    return ReplaceDouble(name, 0, value);
}

status_t BMessage::ReplaceString(const char* name, int32 index, const char* string)
{
    if (string == nullptr)
        return B_BAD_VALUE;
    // Counts the NUL, as AddString does; without it CheckItem would refuse the item.
    return ReplaceData(name, B_STRING_TYPE, index, string, ssize_t(std::strlen(string) + 1));
}

status_t BMessage::ReplaceString(const char* name, const char* string)
{
    return ReplaceString(name, 0, string);
}

status_t BMessage::ReplacePoint(const char* name, int32 index, BPoint point)
{
    // Passes the struct's own bytes, in the layout AddPoint stores.
    return ReplaceData(name, B_POINT_TYPE, index, &point, sizeof(point));
}

status_t BMessage::ReplacePoint(const char* name, BPoint point)
{
    return ReplacePoint(name, 0, point);
}

status_t BMessage::ReplaceRect(const char* name, int32 index, BRect rect)
{
    return ReplaceData(name, B_RECT_TYPE, index, &rect, sizeof(rect));
}

status_t BMessage::ReplaceRect(const char* name, BRect rect)
{
    return ReplaceRect(name, 0, rect);
}

status_t BMessage::ReplaceMessage(const char* name, int32 index, const BMessage* message)
{
    if (message == nullptr)
        return B_BAD_VALUE;
    // Flattened into a buffer of its own before the field changes, so `message` may be this very
    // message. What gets stored is its state before the replacement.
    ssize_t size = message->FlattenedSize();
    if (size < 0)
        return status_t(size);
    try {
        std::vector<char> flat(size_t(size), 0);
        FlatMessage::Write(message->what, message->fFields->list, flat.data());
        return ReplaceData(name, B_MESSAGE_TYPE, index, flat.data(), size);
    } catch (const std::bad_alloc&) {
        return B_NO_MEMORY;
    }
}

status_t BMessage::ReplaceMessage(const char* name, const BMessage* message)
{
    return ReplaceMessage(name, 0, message);
}
