#pragma once

#include <string>

class BNode;

// The printer spool directory's text attributes ("printer_model", "transport"): type 'CSTR',
// at most kMaxPrinterAttributeLength bytes read from offset 0, the text ending at the first
// NUL or at the end of the bytes read. Missing or unreadable attributes give "".
inline constexpr size_t kMaxPrinterAttributeLength = 512;

std::string read_printer_attribute(const BNode* printer_node, const char* name);
