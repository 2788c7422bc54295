/*
 * Stores the items of one field back to back in a byte buffer and finds them again by index.
 * Fixed-size fields compute an item's place by multiplication, while variable-size fields keep a
 * list of end offsets that must be updated with each change to the buffer. A small table of known
 * types decides sizing and the width used for byte-order conversion. Indices and fixed item sizes
 * are not checked here, so callers must pass valid ones.
 */
#include "MessageField.h"

#include <ByteOrder.h>

#include <cstdint>
#include <cstring>

namespace
{

// The two sizes differ for compound types: a rectangle is one item of 16 bytes but is byte-swapped
// as four 4-byte numbers.
struct FixedType {
    type_code type;
    size_t itemSize;
    size_t elementWidth;
};

// A type listed here is fixed-size whatever the caller requests, and its items are byte-swapped by
// elementWidth.
constexpr FixedType kFixedTypes[] = {
    {B_BOOL_TYPE, 1, 1},   {B_INT8_TYPE, 1, 1},  {B_INT16_TYPE, 2, 2},
    {B_INT32_TYPE, 4, 4},  {B_INT64_TYPE, 8, 8}, {B_FLOAT_TYPE, 4, 4},
    {B_DOUBLE_TYPE, 8, 8}, {B_POINT_TYPE, 8, 4}, {B_RECT_TYPE, 16, 4},
};

const FixedType* FindFixedType(type_code type)
{
    for (const FixedType& entry : kFixedTypes) {
        if (entry.type == type)
            return &entry;
    }
    return nullptr;
}

} // namespace

MessageField::MessageField(std::string name, type_code type, ItemSizing sizing,
                           size_t fixedItemSize)
    : fName(std::move(name)), fType(type), fSizing(sizing), fFixedItemSize(fixedItemSize)
{
}

size_t MessageField::KnownItemSize(type_code type)
{
    const FixedType* entry = FindFixedType(type);
    return entry != nullptr ? entry->itemSize : 0;
}

size_t MessageField::ElementWidth(type_code type)
{
    const FixedType* entry = FindFixedType(type);
    // Bytes of an unknown type have no known number layout, so width 1 keeps their order.
    return entry != nullptr ? entry->elementWidth : 1;
}

ItemSizing MessageField::SizingFor(type_code type, ItemSizing requested)
{
    if (FindFixedType(type) != nullptr)
        return ItemSizing::Fixed;
    if (type == B_STRING_TYPE || type == B_MESSAGE_TYPE)
        return ItemSizing::Variable;
    return requested;
}

size_t MessageField::ItemStart(int32 index) const
{
    if (fSizing == ItemSizing::Fixed)
        return size_t(index) * fFixedItemSize;
    // An item starts where the one before it ends. Items of 3, 5 and 2 bytes give ends 3, 8 and
    // 10, so item 1 starts at 3 and is 8 - 3 = 5 bytes long.
    return index == 0 ? 0 : fEnds[size_t(index) - 1];
}

const char* MessageField::ItemData(int32 index) const
{
    return fData.data() + ItemStart(index);
}

size_t MessageField::ItemSize(int32 index) const
{
    if (fSizing == ItemSizing::Fixed)
        return fFixedItemSize;
    return fEnds[size_t(index)] - ItemStart(index);
}

void MessageField::Reserve(size_t items)
{
    if (fSizing == ItemSizing::Fixed)
        fData.reserve(items * fFixedItemSize);
    else
        fEnds.reserve(items);
}

bool MessageField::LiesWithin(const void* data) const
{
    // Compared as integers because ordering pointers into unrelated objects is unspecified. An
    // empty buffer contains no address.
    auto address = reinterpret_cast<uintptr_t>(data);
    auto start = reinterpret_cast<uintptr_t>(fData.data());
    return address >= start && address < start + fData.size();
}

void MessageField::AddItem(const void* data, size_t size)
{
    // An item of this very field, found and added again, must be copied before the buffer
    // it lies in moves.
    if (LiesWithin(data)) {
        std::vector<char> copy(static_cast<const char*>(data),
                               static_cast<const char*>(data) + size);
        // The copy lies outside fData, so this second call takes the ordinary path.
        AddItem(copy.data(), size);
        return;
    }
    const char* bytes = static_cast<const char*>(data);
    fData.insert(fData.end(), bytes, bytes + size);
    if (fSizing == ItemSizing::Variable)
        fEnds.push_back(fData.size());
    fCount++;
}

// `data` must point outside this field's own buffer, since no copy is made first.
void MessageField::AddFixedItems(const void* data, size_t count)
{
    const char* bytes = static_cast<const char*>(data);
    fData.insert(fData.end(), bytes, bytes + count * fFixedItemSize);
    fCount += count;
}

void MessageField::ReplaceItem(int32 index, const void* data, size_t size)
{
    if (LiesWithin(data)) {
        std::vector<char> copy(static_cast<const char*>(data),
                               static_cast<const char*>(data) + size);
        ReplaceItem(index, copy.data(), size);
        return;
    }
    // Both are read before the bytes or ends change, because they are derived from fEnds.
    size_t start = ItemStart(index);
    size_t oldSize = ItemSize(index);
    const char* bytes = static_cast<const char*>(data);
    if (size == oldSize) {
        std::memcpy(fData.data() + start, bytes, size);
        return;
    }
    // Only variable-size items change size; the items after this one move.
    fData.erase(fData.begin() + ptrdiff_t(start), fData.begin() + ptrdiff_t(start + oldSize));
    fData.insert(fData.begin() + ptrdiff_t(start), bytes, bytes + size);
    // With ends 3, 8 and 10, replacing the 5-byte item 1 by one byte gives 3, 4 and 6. A
    // fixed-size field has no ends, so the loop does nothing.
    for (size_t i = size_t(index); i < fEnds.size(); i++)
        fEnds[i] = fEnds[i] - oldSize + size;
}

void MessageField::RemoveItem(int32 index)
{
    size_t start = ItemStart(index);
    size_t size = ItemSize(index);
    fData.erase(fData.begin() + ptrdiff_t(start), fData.begin() + ptrdiff_t(start + size));
    if (fSizing == ItemSizing::Variable) {
        fEnds.erase(fEnds.begin() + index);
        // After the erase, `index` names the item that followed. Removing item 1 from ends 3, 8
        // and 10 leaves 3 and 10, and then 3 and 5.
        for (size_t i = size_t(index); i < fEnds.size(); i++)
            fEnds[i] -= size;
    }
    fCount--;
}

// Works in place, so a caller who still needs host order must swap back or use a copy.
void MessageField::SwapToLittleEndian()
{
    if (fSizing == ItemSizing::Fixed)
        swap_to_little_endian(fData.data(), fData.size(), ElementWidth(fType));
}
