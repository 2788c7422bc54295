/*
 * A URI with no resource, which CUPS marks by a status above HTTP_URI_STATUS_OK, still counts as
 * split.
 */
#include "UriParts.h"

#include <cups/cups.h>

bool UriParts::Split(const char* uri)
{
    return uri != nullptr &&
           httpSeparateURI(HTTP_URI_CODING_ALL, uri, scheme, sizeof scheme, user, sizeof user, host,
                           sizeof host, &port, resource, sizeof resource) >= HTTP_URI_STATUS_OK;
}
