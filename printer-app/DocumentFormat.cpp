/*
 * Tells a document's format from its first bytes and decides whether a job's document may be
 * printed under the format the job names. PAPPL hands a header to MimeCallback, which returns what
 * Detect makes of it. Check reads no bytes: its caller passes the content type. Both look types up
 * in one constant table, the only state here.
 */
#include "DocumentFormat.h"

#include <cstring>

#include <Errors.h>

namespace
{

struct Format {
    const char* mimeType;
    DocumentType type;
    const char* description;
};

// Raster formats have no row, so Check refuses a job that names one, although Detect reports them.
constexpr Format kDocumentFormats[] = {
    {DocumentFormat::kPdf, DocumentType::Pdf, "a PDF"},
    {DocumentFormat::kPng, DocumentType::Png, "a PNG image"},
    {DocumentFormat::kJpeg, DocumentType::Jpeg, "a JPEG image"},
    {DocumentFormat::kText, DocumentType::Text, "UTF-8 text"},
};

const Format* FormatOf(DocumentType type)
{
    for (const Format& format : kDocumentFormats) {
        if (format.type == type)
            return &format;
    }
    return nullptr;
}

const Format* FormatNamed(const char* mimeType)
{
    for (const Format& format : kDocumentFormats) {
        if (strcmp(format.mimeType, mimeType) == 0)
            return &format;
    }
    return nullptr;
}

bool StartsWith(std::span<const uint8> head, const char* magic, size_t length)
{
    return head.size() >= length && memcmp(head.data(), magic, length) == 0;
}

// Never returns null, and the string is a constant that nobody frees.
const char* MimeCallback(const unsigned char* header, size_t size, void*)
{
    return DocumentFormat::Detect(std::span<const uint8>(header, size));
}

} // namespace

void DocumentFormat::Install(pappl_system_t* system)
{
    papplSystemSetMIMECallback(system, MimeCallback, nullptr);
}

const char* DocumentFormat::Detect(std::span<const uint8> head)
{
    // The synchronization words of PWG raster and of Apple raster.
    if (StartsWith(head, "RaS2", 4))
        return kPwgRaster;
    // The 8 counts the literal's terminating zero, so a zero byte must follow the seven letters.
    if (StartsWith(head, "UNIRAST", 8))
        return kAppleRaster;
    const DocumentType type = sniff_document_type(head);
    if (const Format* format = FormatOf(type))
        return format->mimeType;
    // An empty head skips this and ends as kUnknown.
    if (type == DocumentType::Unknown && !head.empty() && may_be_a_document(head))
        return kText;
    return kUnknown;
}

// Writes *type only on B_OK and *problem only on B_BAD_TYPE.
status_t DocumentFormat::Check(const char* format, DocumentType content, DocumentType* type,
                               std::string* problem)
{
    const Format* found = FormatOf(content);
    if (format == nullptr || strcmp(format, kUnknown) == 0) {
        if (found == nullptr) {
            *problem = "The document is not a PDF, a PNG or JPEG image, PWG or Apple raster, "
                       "or UTF-8 text.";
            return B_BAD_TYPE;
        }
        *type = content;
        return B_OK;
    }
    const Format* expected = FormatNamed(format);
    // Comparing pointers suffices, as both point into the same table; the null test stops two
    // failed lookups from passing as a match. JPEG content sent as image/png gives two different
    // rows and "is a JPEG image, not a PNG image."
    if (expected != nullptr && expected == found) {
        *type = content;
        return B_OK;
    }
    *problem = std::string("The document sent as ") + format + " is ";
    if (expected == nullptr)
        *problem += std::string("in a format this printer does not print.");
    else if (found == nullptr)
        *problem += std::string("not ") + expected->description + ".";
    else
        *problem += std::string(found->description) + ", not " + expected->description + ".";
    return B_BAD_TYPE;
}
