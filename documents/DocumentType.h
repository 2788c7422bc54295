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

// Why a file is no document.
inline constexpr const char* kNotADocument = "not a PDF, PNG or JPEG image, spool file or UTF-8 "
                                             "text";
// The first bytes that tell a document's type apart; the type of a text needs all of it.
inline constexpr size_t kDocumentHeadBytes = 1024;

DocumentType sniff_document_type(std::span<const uint8> content);
// Whether a file that starts with head, at least kDocumentHeadBytes of it or the whole file
// when it is shorter, can be a document: false only when sniff_document_type would find no
// type in the whole file either.
bool may_be_a_document(std::span<const uint8> head);
