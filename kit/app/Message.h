/*
 * Offers a family of calls per value type over a store of fields kept behind a private pointer:
 * Add puts an item under a name, Find reads one by name and index, Has tests for one and Replace
 * overwrites one. Indices count from zero. The flattening calls turn the content into bytes and
 * back, and a caller who supplies the buffer asks FlattenedSize how large it must be before
 * calling Flatten. Most calls report failure through a status code, while the Find forms that
 * return the value itself have no room for one.
 */
#pragma once

#include <memory>

#include <DataIO.h>
#include <SupportDefs.h>

class BPoint;
class BRect;

// A message: a `what` code and named fields, each field holding one or more items of one
// type. Adding an item of one type under a name that holds another type fails with
// B_BAD_TYPE and changes nothing.
class BMessage
{
public:
    // Public and assignable at any time. Receivers compare it before they read fields, as
    // BAlert::MessageReceived does with its button code.
    uint32 what = 0;

    BMessage();
    // explicit keeps a bare number from turning into a message: `message = 5` does not compile, so
    // a forgotten `.what` cannot replace a whole message by accident.
    explicit BMessage(uint32 what);
    // Copying has to be written out because the unique_ptr holding the fields cannot be copied.
    // Declaring these two also suppresses the implicit move operations, so std::move on a message
    // still ends up in a copy.
    BMessage(const BMessage& other);
    BMessage& operator=(const BMessage& other);
    // Must be defined where Fields is a complete type, since destroying the unique_ptr deletes
    // one. Defaulting it here in the header would break the files that include it.
    ~BMessage();

    // Field names by index; B_BAD_INDEX past the last one. With B_ANY_TYPE every field
    // counts, otherwise only the fields of that type.
    status_t GetInfo(type_code type, int32 index, const char** nameFound, type_code* typeFound,
                     int32* countFound = nullptr) const;
    status_t GetInfo(const char* name, type_code* typeFound, int32* countFound = nullptr) const;
    int32 CountNames(type_code type) const;
    bool IsEmpty() const;
    void MakeEmpty();
    status_t RemoveName(const char* name);
    // Takes out one item where RemoveName takes the whole field. Later items move down by one, as
    // MessageField::RemoveItem closes the gap, so a loop removing several should run from the
    // highest index to the lowest.
    status_t RemoveData(const char* name, int32 index = 0);

    // Flattened form: see docs/formats.md. Unflatten replaces the whole message; on any
    // error it leaves the message empty and returns B_BAD_DATA (or the stream's error).
    ssize_t FlattenedSize() const;
    status_t Flatten(char* buffer, ssize_t size) const;
    // The result is a status, so the number of bytes goes out through `size`, which may be left
    // out.
    status_t Flatten(BDataIO* stream, ssize_t* size = nullptr) const;
    // Gets no length to check against, so the caller must already know that the buffer holds a
    // complete message. Use the next form when the length is at hand.
    status_t Unflatten(const char* flatBuffer);
    status_t Unflatten(const char* flatBuffer, size_t size);
    status_t Unflatten(BDataIO* stream);

    // MessageField::SizingFor lets a request for fixed or variable size count only for types the
    // kit does not know: an int32 stays fixed and a string stays variable whatever is asked.
    status_t AddData(const char* name, type_code type, const void* data, ssize_t numBytes,
                     bool isFixedSize = true, int32 count = 1);
    status_t AddBool(const char* name, bool value);
    status_t AddInt8(const char* name, int8 value);
    status_t AddInt16(const char* name, int16 value);
    status_t AddInt32(const char* name, int32 value);
    status_t AddInt64(const char* name, int64 value);
    status_t AddFloat(const char* name, float value);
    status_t AddDouble(const char* name, double value);
    status_t AddString(const char* name, const char* string);
    status_t AddPoint(const char* name, BPoint point);
    status_t AddRect(const char* name, BRect rect);
    status_t AddMessage(const char* name, const BMessage* message);

    // The pointer handed back can lie inside the field's own buffer, which moves when the field
    // grows. Use or copy the bytes before changing the message again.
    status_t FindData(const char* name, type_code type, int32 index, const void** data,
                      ssize_t* numBytes) const;
    status_t FindData(const char* name, type_code type, const void** data, ssize_t* numBytes) const;
    status_t FindBool(const char* name, bool* value) const;
    status_t FindBool(const char* name, int32 index, bool* value) const;
    status_t FindInt8(const char* name, int8* value) const;
    status_t FindInt8(const char* name, int32 index, int8* value) const;
    status_t FindInt16(const char* name, int16* value) const;
    status_t FindInt16(const char* name, int32 index, int16* value) const;
    status_t FindInt32(const char* name, int32* value) const;
    status_t FindInt32(const char* name, int32 index, int32* value) const;
    status_t FindInt64(const char* name, int64* value) const;
    status_t FindInt64(const char* name, int32 index, int64* value) const;
    status_t FindFloat(const char* name, float* value) const;
    status_t FindFloat(const char* name, int32 index, float* value) const;
    status_t FindDouble(const char* name, double* value) const;
    status_t FindDouble(const char* name, int32 index, double* value) const;
    status_t FindString(const char* name, const char** string) const;
    status_t FindString(const char* name, int32 index, const char** string) const;
    status_t FindPoint(const char* name, BPoint* point) const;
    status_t FindPoint(const char* name, int32 index, BPoint* point) const;
    status_t FindRect(const char* name, BRect* rect) const;
    status_t FindRect(const char* name, int32 index, BRect* rect) const;
    // Fills a message the caller supplies. There is no form that returns the nested message as its
    // result.
    status_t FindMessage(const char* name, BMessage* message) const;
    status_t FindMessage(const char* name, int32 index, BMessage* message) const;

    // The forms that return the value itself: zero (or an invalid rectangle, or null for a
    // string) when the item is missing.
    bool FindBool(const char* name, int32 index = 0) const;
    int8 FindInt8(const char* name, int32 index = 0) const;
    int16 FindInt16(const char* name, int32 index = 0) const;
    int32 FindInt32(const char* name, int32 index = 0) const;
    int64 FindInt64(const char* name, int32 index = 0) const;
    float FindFloat(const char* name, int32 index = 0) const;
    double FindDouble(const char* name, int32 index = 0) const;
    const char* FindString(const char* name, int32 index = 0) const;
    BPoint FindPoint(const char* name, int32 index = 0) const;
    BRect FindRect(const char* name, int32 index = 0) const;

    bool HasData(const char* name, type_code type, int32 index = 0) const;
    bool HasBool(const char* name, int32 index = 0) const;
    bool HasInt8(const char* name, int32 index = 0) const;
    bool HasInt16(const char* name, int32 index = 0) const;
    bool HasInt32(const char* name, int32 index = 0) const;
    bool HasInt64(const char* name, int32 index = 0) const;
    bool HasFloat(const char* name, int32 index = 0) const;
    bool HasDouble(const char* name, int32 index = 0) const;
    bool HasString(const char* name, int32 index = 0) const;
    bool HasPoint(const char* name, int32 index = 0) const;
    bool HasRect(const char* name, int32 index = 0) const;
    bool HasMessage(const char* name, int32 index = 0) const;

    status_t ReplaceData(const char* name, type_code type, int32 index, const void* data,
                         ssize_t numBytes);
    status_t ReplaceBool(const char* name, int32 index, bool value);
    // With two arguments the second is the value and not an index: ReplaceInt32("n", 3) writes the
    // number 3, while ReplaceInt32("n", 3, 7) writes 7 to the item at index 3. The same holds for
    // the other typed pairs below.
    status_t ReplaceBool(const char* name, bool value);
    status_t ReplaceInt8(const char* name, int32 index, int8 value);
    status_t ReplaceInt8(const char* name, int8 value);
    status_t ReplaceInt16(const char* name, int32 index, int16 value);
    status_t ReplaceInt16(const char* name, int16 value);
    status_t ReplaceInt32(const char* name, int32 index, int32 value);
    status_t ReplaceInt32(const char* name, int32 value);
    status_t ReplaceInt64(const char* name, int32 index, int64 value);
    status_t ReplaceInt64(const char* name, int64 value);
    status_t ReplaceFloat(const char* name, int32 index, float value);
    status_t ReplaceFloat(const char* name, float value);
    status_t ReplaceDouble(const char* name, int32 index, double value);
    status_t ReplaceDouble(const char* name, double value);
    status_t ReplaceString(const char* name, int32 index, const char* string);
    status_t ReplaceString(const char* name, const char* string);
    status_t ReplacePoint(const char* name, int32 index, BPoint point);
    status_t ReplacePoint(const char* name, BPoint point);
    status_t ReplaceRect(const char* name, int32 index, BRect rect);
    status_t ReplaceRect(const char* name, BRect rect);
    status_t ReplaceMessage(const char* name, int32 index, const BMessage* message);
    status_t ReplaceMessage(const char* name, const BMessage* message);

private:
    // Left incomplete so that code including this header does not depend on how fields are stored.
    struct Fields;
    std::unique_ptr<Fields> fFields;
};
