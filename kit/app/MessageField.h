#pragma once

#include <string>
#include <vector>

#include <SupportDefs.h>

// Whether every item of a field has the same size.
enum class ItemSizing { Fixed, Variable };

// One named field of a message: items of one type kept back to back in one buffer, so that
// a field of many small items costs little more than its bytes.
class MessageField
{
public:
    MessageField(std::string name, type_code type, ItemSizing sizing, size_t fixedItemSize);

    // What the kit knows of a type: the item size a fixed-size type must have (0 for the
    // others), the width of the numbers its items hold for byte-order conversion, and whether
    // its fields must be fixed-size or variable whatever the caller asks.
    static size_t KnownItemSize(type_code type);
    static size_t ElementWidth(type_code type);
    static ItemSizing SizingFor(type_code type, ItemSizing requested);

    const std::string& Name() const { return fName; }
    type_code Type() const { return fType; }
    ItemSizing Sizing() const { return fSizing; }
    size_t FixedItemSize() const { return fFixedItemSize; }
    int32 CountItems() const { return int32(fCount); }
    // All items back to back: what a fixed-size field flattens to.
    const std::vector<char>& Bytes() const { return fData; }

    const char* ItemData(int32 index) const;
    size_t ItemSize(int32 index) const;

    void Reserve(size_t items);
    void AddItem(const void* data, size_t size);
    // Appends `count` items of a fixed-size field lying back to back at `data`.
    void AddFixedItems(const void* data, size_t count);
    void ReplaceItem(int32 index, const void* data, size_t size);
    void RemoveItem(int32 index);
    // Turns the numbers of a known fixed-size type between host and little-endian order.
    void SwapToLittleEndian();

private:
    size_t ItemStart(int32 index) const;
    bool LiesWithin(const void* data) const;

    std::string fName;
    type_code fType;
    ItemSizing fSizing;
    size_t fFixedItemSize;
    size_t fCount = 0;
    std::vector<char> fData;
    // Variable-size fields only: the offset just past each item in fData.
    std::vector<size_t> fEnds;
};
