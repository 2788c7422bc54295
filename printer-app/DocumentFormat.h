#pragma once

#include <span>
#include <string>

#include <pappl/pappl.h>

#include <SupportDefs.h>

#include "documents/DocumentType.h"

// The document formats the printer application takes, told from a document's bytes as
// `stipple print` tells them. PAPPL 1.3.1 leaves a job it cannot type with no format and
// crashes processing it, so every document gets a definite format here: one the application
// prints, or application/octet-stream, whose filter fails the job as no document.
class DocumentFormat
{
public:
    static constexpr const char* kPdf = "application/pdf";
    static constexpr const char* kPng = "image/png";
    static constexpr const char* kJpeg = "image/jpeg";
    static constexpr const char* kText = "text/plain";
    static constexpr const char* kPwgRaster = "image/pwg-raster";
    static constexpr const char* kAppleRaster = "image/urf";
    static constexpr const char* kUnknown = "application/octet-stream";
    // The driver's own format, which the application's filters name as their output. PAPPL
    // 1.3.1 keeps its own JPEG and PNG filters ahead of the application's for raster output,
    // and its decoder spins for ever on a damaged picture; a filter to the driver's format
    // comes before either. application/octet-stream is a format the printer lists already,
    // and the application's filter of it takes every job of that format.
    static constexpr const char* kDriverFormat = kUnknown;

    // Sets the system's MIME callback to Detect.
    static void Install(pappl_system_t* system);

    // The format that a document starting with head shows: PDF, PNG, JPEG, PWG or Apple
    // raster, text/plain while head is UTF-8 text, else kUnknown.
    static const char* Detect(std::span<const uint8> head);

    // The type to print a job's document as, from the format the job gives and the type
    // its content shows: kUnknown takes any document; another format only a document of
    // that type. B_BAD_TYPE, with what is wrong in *problem, for anything else.
    static status_t Check(const char* format, DocumentType content, DocumentType* type,
                          std::string* problem);
};
