#pragma once

#include <Statable.h>

class BDirectory;
class BPath;

// A named place in the file system, which may or may not exist.
class BEntry : public BStatable
{
public:
    BEntry();
    explicit BEntry(const char* path, bool traverse = false);
    BEntry(const BDirectory* dir, const char* leaf, bool traverse = false);
    BEntry(const BEntry& other);
    BEntry& operator=(const BEntry& other);
    ~BEntry() override;

    status_t SetTo(const char* path, bool traverse = false);
    status_t SetTo(const BDirectory* dir, const char* leaf, bool traverse = false);
    void Unset();
    status_t InitCheck() const;
    bool Exists() const;
    status_t GetStat(struct stat* st) const override;
    // buffer holds at least B_FILE_NAME_LENGTH bytes.
    status_t GetName(char* buffer) const;
    status_t GetPath(BPath* path) const;
    status_t Remove();

private:
    const char* RefPath() const override;

    char* fPath = nullptr;
    status_t fStatus = B_NO_INIT;
};
