#pragma once

#include <vector>

#include <SupportDefs.h>

#include "MessageField.h"

// The flattened form of a message, as docs/formats.md describes it.
namespace FlatMessage
{

// Magic, version, flags and total size: enough to learn how many bytes the message takes.
constexpr size_t kPrefixSize = 12;
constexpr size_t kHeaderSize = 20;
// Limits a reader enforces, so that no damaged input leads to a huge allocation or a deep
// recursion. A message nested directly in another is one level deeper than it.
constexpr size_t kMaxSize = size_t(64) << 20;
constexpr int32 kMaxNesting = 16;
// Field names take one to this many bytes.
constexpr size_t kMaxNameLength = 255;

// The size of the flattened form; more than kMaxSize when the message is too big to flatten.
size_t FlattenedSize(const std::vector<MessageField>& fields);
// Writes FlattenedSize(fields) bytes to `out`.
void Write(uint32 what, const std::vector<MessageField>& fields, char* out);

// Whether one item's bytes can stand in a field of `type` in a message `level` levels below
// the outermost one: a string ends in its NUL, a message is a whole valid flattened message.
bool CheckItem(type_code type, const char* data, size_t size, int32 level);

// Checks the prefix of `available` bytes and gives the message's total size; B_BAD_DATA
// when the bytes cannot begin a message.
status_t ReadPrefix(const char* data, size_t available, size_t* totalSize);
// Parses the message at `data` (at most `available` bytes) sitting `level` levels below the
// outermost one. With null `what` and `fields` it only checks the message. B_BAD_DATA when
// anything is wrong.
status_t Read(const char* data, size_t available, int32 level, uint32* what,
              std::vector<MessageField>* fields);

} // namespace FlatMessage
