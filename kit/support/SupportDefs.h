/*
 * Gives the standard fixed-width integers short names and builds the status, time and type-code
 * types on them, so each keeps its size on every platform.
 */
#pragma once

#include <cstddef>
#include <cstdint>

#include <Errors.h>

typedef int8_t int8;
typedef uint8_t uint8;
typedef int16_t int16;
typedef uint16_t uint16;
typedef int32_t int32;
typedef uint32_t uint32;
typedef int64_t int64;
typedef uint64_t uint64;

typedef int32 status_t;
typedef int64 bigtime_t;
typedef uint32 type_code;

// Seek modes of BPositionIO::Seek.
enum seek_mode : uint32 {
    SEEK_MODE_SET = 0,
    SEEK_MODE_CURRENT = 1,
    SEEK_MODE_END = 2,
};

#include <TypeConstants.h>
