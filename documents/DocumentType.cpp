/*
 * Tells a document's type from its content. sniff_document_type tries the fixed signatures first,
 * then the PDF header, and checks for UTF-8 text last. may_be_a_document works from a file's first
 * bytes: it asks the sniffer, then allows for a character split by the end of those bytes.
 */
#include "DocumentType.h"

#include <algorithm>
#include <cstring>

#include <SpoolFormat.h>

namespace
{

bool starts_with(std::span<const uint8> content, const char* prefix, size_t length)
{
    return content.size() >= length && memcmp(content.data(), prefix, length) == 0;
}

// PDF readers accept the header anywhere in the first kilobyte.
bool is_pdf(std::span<const uint8> content)
{
    static const char header[] = "%PDF-";
    auto head = content.first(std::min(content.size(), size_t(1024)));
    return std::search(head.begin(), head.end(), header, header + 5) != head.end();
}

// Valid UTF-8 with no control character but tab, line feed, form feed and carriage return.
bool is_text(std::span<const uint8> content)
{
    size_t at = 0;
    while (at < content.size()) {
        uint8 c = content[at];
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\f' && c != '\r')
                return false;
            at++;
            continue;
        }
        size_t length;
        uint32 minimum;
        if ((c & 0xE0) == 0xC0) {
            length = 2;
            minimum = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3;
            minimum = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4;
            minimum = 0x10000;
        } else {
            return false;
        }
        if (content.size() - at < length)
            return false;
        // Keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. E2 82 AC
        // starts as 2, then becomes 0x82 and 0x20AC.
        uint32 code = c & (0x7F >> length);
        for (size_t i = 1; i < length; i++) {
            if ((content[at + i] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (content[at + i] & 0x3F);
        }
        // Refuses overlong forms, such as C0 80 for 0, surrogates and codes past Unicode's end.
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        at += length;
    }
    return true;
}

// The length of head without a UTF-8 sequence that the end of head cuts off.
size_t whole_utf8_length(std::span<const uint8> head)
{
    // A cut sequence has at most three bytes left. With E2 82 at the end, E2 is found at back 2
    // but needs 3, so both bytes are dropped; E2 82 AC stays whole.
    for (size_t back = 1; back <= 3 && back <= head.size(); back++) {
        uint8 c = head[head.size() - back];
        if ((c & 0xC0) != 0x80) {
            size_t length = (c & 0xE0) == 0xC0   ? 2
                            : (c & 0xF0) == 0xE0 ? 3
                            : (c & 0xF8) == 0xF0 ? 4
                                                 : 1;
            return length > back ? head.size() - back : head.size();
        }
    }
    return head.size();
}

} // namespace

bool may_be_a_document(std::span<const uint8> head)
{
    DocumentType type = sniff_document_type(head);
    // An empty head passes.
    return head.empty() || type != DocumentType::Unknown ||
           is_text(head.first(whole_utf8_length(head)));
}

DocumentType sniff_document_type(std::span<const uint8> content)
{
    if (starts_with(content, "\x89PNG\r\n\x1a\n", 8))
        return DocumentType::Png;
    if (starts_with(content, "\xff\xd8\xff", 3))
        return DocumentType::Jpeg;
    if (BSpoolReader::HasSpoolMagic(content))
        return DocumentType::Spool;
    // Must come before the text test, since a PDF of plain characters is valid UTF-8 too.
    if (is_pdf(content))
        return DocumentType::Pdf;
    if (!content.empty() && is_text(content))
        return DocumentType::Text;
    return DocumentType::Unknown;
}
