/*
 * Checks how a document's type is told from its bytes alone, with tables of inputs and expected
 * answers. One test gives sniff_document_type whole contents; the other gives may_be_a_document
 * only the head of a file, where a character cut off at the end is allowed although the same cut
 * in whole contents makes the type Unknown.
 */
#include <gtest/gtest.h>

#include <string>

#include "documents/DocumentType.h"

namespace
{

DocumentType sniff(const std::string& bytes)
{
    return sniff_document_type(
        std::span<const uint8>(reinterpret_cast<const uint8*>(bytes.data()), bytes.size()));
}

TEST(DocumentType, TellsTypesFromTheirContent)
{
    struct Case {
        const char* name;
        std::string bytes;
        DocumentType type;
    };
    // Inputs that need a NUL pass their length, since a plain literal would end at the first one:
    // 2 NULs, "junk", a line feed and "%PDF-1.4" make 15 bytes. The Latin-1 literal is split so
    // that the "e" is not read as another digit of the \xdf escape.
    const Case cases[] = {
        {"PDF", "%PDF-1.5\n%\xe2\xe3\xcf\xd3\n", DocumentType::Pdf},
        {"PDF after a few bytes of junk", std::string("\0\0junk\n%PDF-1.4", 15), DocumentType::Pdf},
        {"PNG", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR", DocumentType::Png},
        {"JPEG", "\xff\xd8\xff\xe0\0\x10JFIF", DocumentType::Jpeg},
        {"text", "Dear reader,\n\tthank you.\f\r\n", DocumentType::Text},
        {"UTF-8 text", "Grüße, 東京 🙂\n", DocumentType::Text},
        {"empty", "", DocumentType::Unknown},
        {"a NUL byte", std::string("text\0more", 9), DocumentType::Unknown},
        {"escape codes", "\x1b[1mbold\x1b[0m", DocumentType::Unknown},
        {"Latin-1",
         "Gr\xfc\xdf"
         "e\n",
         DocumentType::Unknown},
        {"overlong UTF-8", "\xc0\xaf", DocumentType::Unknown},
        {"UTF-8 surrogate", "\xed\xa0\x80", DocumentType::Unknown},
        {"cut UTF-8", "ab\xe2\x82", DocumentType::Unknown},
        {"GIF", "GIF89a\x01\0\x01\0", DocumentType::Unknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sniff(c.bytes), c.type);
    }
}

// The first bytes of a file refuse it only when the whole file could be no document.
TEST(DocumentType, TheFirstBytesRefuseOnlyWhatCanBeNoDocument)
{
    // One byte short of a full head, so that each cut case can fill it exactly: substr(2) drops
    // two bytes and the three of the cut character bring it to kDocumentHeadBytes. In the last
    // case 0xff can occur nowhere in UTF-8, so the cut 0xe2 after it does not excuse it.
    std::string text(kDocumentHeadBytes - 1, 'a');
    struct Case {
        const char* name;
        std::string head;
        bool mayBeADocument;
    };
    const Case cases[] = {
        {"text", text + "b", true},
        {"text cut inside a character", text + "\xe2", true},
        {"text cut inside a four-byte character", text.substr(2) + "\xf0\x9f\x99", true},
        {"a PDF header late in the head", text.substr(0, 1000) + "%PDF-", true},
        {"a PNG", "\x89PNG\r\n\x1a\n" + std::string(1016, '\0'), true},
        {"an empty file, which the document reader names as such", "", true},
        {"NUL bytes", std::string(kDocumentHeadBytes, '\0'), false},
        {"a bad byte before the cut", text.substr(1) + "\xff\xe2", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(may_be_a_document(std::span<const uint8>(
                      reinterpret_cast<const uint8*>(c.head.data()), c.head.size())),
                  c.mayBeADocument);
    }
}

} // namespace
