/*
 * Supplies the limits, open modes and small records of the storage classes; each mode is an
 * open(2) flag, so modes combine with |.
 */
#pragma once

#include <fcntl.h>

#include <SupportDefs.h>

#define B_FILE_NAME_LENGTH 256
#define B_PATH_NAME_LENGTH 1024
#define B_ATTR_NAME_LENGTH 256

// Open modes of BFile, combinable.
enum : uint32 {
    B_READ_ONLY = O_RDONLY,
    B_WRITE_ONLY = O_WRONLY,
    B_READ_WRITE = O_RDWR,
    B_FAIL_IF_EXISTS = O_EXCL,
    B_CREATE_FILE = O_CREAT,
    B_ERASE_FILE = O_TRUNC,
    B_OPEN_AT_END = O_APPEND,
};

struct node_ref {
    // Two default references compare equal.
    dev_t device = -1;
    ino_t node = 0;
    bool operator==(const node_ref& other) const = default;
};

struct attr_info {
    uint32 type;
    off_t size;
};
