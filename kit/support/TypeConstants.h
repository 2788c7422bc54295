#pragma once

#include <cstdint>

// Four-character type codes of message fields and attributes.
enum : uint32_t {
    B_ANY_TYPE = 0x414E5954,     // 'ANYT'
    B_BOOL_TYPE = 0x424F4F4C,    // 'BOOL'
    B_DOUBLE_TYPE = 0x44424C45,  // 'DBLE'
    B_FLOAT_TYPE = 0x464C4F54,   // 'FLOT'
    B_INT8_TYPE = 0x42595445,    // 'BYTE'
    B_INT16_TYPE = 0x53485254,   // 'SHRT'
    B_INT32_TYPE = 0x4C4F4E47,   // 'LONG'
    B_INT64_TYPE = 0x4C4C4E47,   // 'LLNG'
    B_MESSAGE_TYPE = 0x4D534747, // 'MSGG'
    B_POINT_TYPE = 0x42504E54,   // 'BPNT'
    B_RAW_TYPE = 0x52415754,     // 'RAWT'
    B_RECT_TYPE = 0x52454354,    // 'RECT'
    B_STRING_TYPE = 0x43535452,  // 'CSTR'
};

// Builds a four-character code from its characters, first character in the high byte.
constexpr uint32_t four_char_code(const char (&text)[5])
{
    return (uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) |
           (uint32_t(uint8_t(text[2])) << 8) | uint32_t(uint8_t(text[3]));
}
