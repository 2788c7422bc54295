/*
 * Checks the two steps that settle what a document is printed as: Detect names a MIME format from
 * a document's first bytes, and Check compares the format a job gives with the type its content
 * shows. Check is handed a ready content type here, so its test does not depend on what Detect
 * finds.
 */
#include <gtest/gtest.h>

#include <string>

#include <Errors.h>

#include "DocumentFormat.h"

namespace
{

// The span only points into text, so the string has to outlive it, as the table rows below do.
std::span<const uint8> bytes_of(const std::string& text)
{
    return {reinterpret_cast<const uint8*>(text.data()), text.size()};
}

TEST(DocumentFormat, GivesEveryDocumentAFormat)
{
    // The lengths given with the Apple raster and binary heads keep the zero byte inside them,
    // where a literal alone would end.
    const struct {
        const char* name;
        std::string head;
        const char* format;
    } cases[] = {
        {"PDF", "%PDF-1.7\n", DocumentFormat::kPdf},
        {"PNG", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR", DocumentFormat::kPng},
        {"JPEG", "\xff\xd8\xff\xe0", DocumentFormat::kJpeg},
        {"PWG raster", "RaS2PwgRaster", DocumentFormat::kPwgRaster},
        {"Apple raster", std::string("UNIRAST\0\1", 9), DocumentFormat::kAppleRaster},
        {"text", "Dear reader,\n", DocumentFormat::kText},
        {"text cut inside a character", "Gr\xc3", DocumentFormat::kText},
        {"empty", "", DocumentFormat::kUnknown},
        {"binary", std::string("\x01\x02\0\xfe", 4), DocumentFormat::kUnknown},
    };
    for (const auto& test : cases)
        EXPECT_STREQ(DocumentFormat::Detect(bytes_of(test.head)), test.format) << test.name;
}

TEST(DocumentFormat, PrintsADocumentOnlyAsWhatItIs)
{
    // An unknown or absent format leaves the choice to the content, so JPEG content then passes,
    // while a named format must agree with it. Spool content is refused with the same message as
    // unknown content.
    const struct {
        const char* format;
        DocumentType content;
        status_t status;
        const char* problem;
    } cases[] = {
        {DocumentFormat::kPng, DocumentType::Png, B_OK, ""},
        {DocumentFormat::kText, DocumentType::Text, B_OK, ""},
        {DocumentFormat::kUnknown, DocumentType::Jpeg, B_OK, ""},
        {nullptr, DocumentType::Pdf, B_OK, ""},
        {DocumentFormat::kPng, DocumentType::Jpeg, B_BAD_TYPE,
         "The document sent as image/png is a JPEG image, not a PNG image."},
        {DocumentFormat::kText, DocumentType::Unknown, B_BAD_TYPE,
         "The document sent as text/plain is not UTF-8 text."},
        {DocumentFormat::kUnknown, DocumentType::Unknown, B_BAD_TYPE,
         "The document is not a PDF, a PNG or JPEG image, PWG or Apple raster, or UTF-8 text."},
        {DocumentFormat::kUnknown, DocumentType::Spool, B_BAD_TYPE,
         "The document is not a PDF, a PNG or JPEG image, PWG or Apple raster, or UTF-8 text."},
        {"image/gif", DocumentType::Unknown, B_BAD_TYPE,
         "The document sent as image/gif is in a format this printer does not print."},
    };
    for (const auto& test : cases) {
        // Starts as a type that no accepted row has, so a Check that returned B_OK without setting
        // it would fail below.
        DocumentType type = DocumentType::Unknown;
        std::string problem;
        const char* format = test.format != nullptr ? test.format : "(none)";
        EXPECT_EQ(DocumentFormat::Check(test.format, test.content, &type, &problem), test.status)
            << format;
        EXPECT_EQ(problem, test.problem) << format;
        if (test.status == B_OK) {
            EXPECT_EQ(type, test.content) << format;
        }
    }
}

} // namespace
