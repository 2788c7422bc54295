#pragma once

#include <span>

#include <SupportDefs.h>

// What a document holds, told from its bytes and never from its name.
enum class DocumentType {
    Pdf,
    Png,
    Jpeg,
    Spool, // a spool file, ready for the driver
    Text,  // UTF-8 text
    Unknown,
};

DocumentType sniff_document_type(std::span<const uint8> content);
