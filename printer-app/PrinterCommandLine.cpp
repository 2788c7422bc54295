/*
 * Swaps the server URI on the command line for the URI of the printer named beside it, before the
 * arguments are parsed for real. NamePrinter first sorts out the subcommand, then scans argv for
 * the -u and -d values, asks the server over IPP for its printers, and builds a new URI from the
 * matching printer's path. The result lives in the object and argv points into it, so the object
 * has to outlive the use of argv.
 */
#include "PrinterCommandLine.h"

#include <cstring>
#include <memory>
#include <vector>

#include <cups/cups.h>

#include "UriParts.h"

namespace
{

// An argument found in neither list is an option or a file of an implied submit, so the scan for
// options then starts at argv[1] instead of argv[2].
constexpr const char* kPrinterSubcommands[] = {"cancel",  "default", "delete", "jobs",   "modify",
                                               "options", "pause",   "resume", "status", "submit"};
// `add` names a printer to be made, the others none.
constexpr const char* kOtherSubcommands[] = {"add",      "autoadd", "devices", "drivers",
                                             "printers", "server",  "shutdown"};

bool IsOneOf(const char* argument, const auto& names)
{
    for (const char* name : names) {
        if (strcmp(argument, name) == 0)
            return true;
    }
    return false;
}

// The options that take the next argument as their value, as PAPPL reads them: a letter of
// a group such as `-dn` takes the arguments after the group in turn.
bool TakesValue(char option)
{
    // strchr also matches the terminating NUL; the loop in FindOptions stops before it would pass
    // one.
    return strchr("djmnouv", option) != nullptr;
}

struct ServerAndPrinter {
    // An index, since the argument itself gets replaced; 0 means no -u was found, as argv[0] is
    // never scanned.
    int uriIndex = 0;
    const char* printer = nullptr;
};

ServerAndPrinter FindOptions(int argc, char* argv[], int first)
{
    ServerAndPrinter found;
    for (int i = first; i < argc; i++) {
        const char* argument = argv[i];
        // What follows a bare -- is file names, even if it starts with a dash.
        if (strcmp(argument, "--") == 0)
            break;
        if (argument[0] != '-' || argument[1] == '\0')
            continue;
        for (const char* option = argument + 1; *option != '\0'; option++) {
            if (!TakesValue(*option) || i + 1 >= argc)
                continue;
            // Stepping the outer index keeps a value from being scanned as options. For -du NAME
            // URI, d takes NAME and u then takes URI. A repeated option overwrites the earlier
            // one, so the last counts.
            i++;
            if (*option == 'u')
                found.uriIndex = i;
            else if (*option == 'd')
                found.printer = argv[i];
        }
    }
    return found;
}

using Connection = std::unique_ptr<http_t, decltype(&httpClose)>;
using Message = std::unique_ptr<ipp_t, decltype(&ippDelete)>;

// The path of the printer the server lists under name, or an empty string; false when the
// server cannot be asked.
bool FindPrinterPath(const UriParts& server, const char* name, std::string* path)
{
    const http_encryption_t encryption =
        strcmp(server.scheme, "ipps") == 0 ? HTTP_ENCRYPTION_ALWAYS : HTTP_ENCRYPTION_IF_REQUESTED;
    // Blocks for up to 30 seconds while connecting.
    Connection http(
        httpConnect2(server.host, server.port, nullptr, AF_UNSPEC, encryption, 1, 30000, nullptr),
        httpClose);
    if (!http)
        return false;
    char systemURI[1024];
    httpAssembleURI(HTTP_URI_CODING_ALL, systemURI, sizeof systemURI, server.scheme, nullptr,
                    server.host, server.port, "/ipp/system");
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTERS);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "system-uri", nullptr, systemURI);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    static const char* const wanted[] = {"printer-name", "printer-uri-supported"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  int(std::size(wanted)), nullptr, wanted);
    // cupsDoRequest frees the request whatever the outcome, so only the response needs an owner.
    Message response(cupsDoRequest(http.get(), request, "/ipp/system"), ippDelete);
    // Status codes up to this one are IPP's successes; a higher one counts as a server that cannot
    // be asked.
    if (!response || cupsLastError() > IPP_STATUS_OK_CONFLICTING)
        return false;
    // Each printer is a group of attributes of its own.
    struct Listed {
        // Both strings belong to the response and last only as long as it does; the path is copied
        // out before it is freed.
        const char* name = nullptr;
        const char* uri = nullptr;
    };
    // Starts with one entry so that back() is valid before the first separator.
    std::vector<Listed> printers(1);
    for (ipp_attribute_t* attribute = ippFirstAttribute(response.get()); attribute != nullptr;
         attribute = ippNextAttribute(response.get())) {
        const char* attributeName = ippGetName(attribute);
        // libcups marks the boundary between two groups with a nameless attribute. Entries left
        // without a name or URI are passed over in the search below.
        if (attributeName == nullptr) {
            printers.emplace_back();
        } else if (ippGetGroupTag(attribute) == IPP_TAG_PRINTER) {
            if (strcmp(attributeName, "printer-name") == 0)
                printers.back().name = ippGetString(attribute, 0, nullptr);
            else if (strcmp(attributeName, "printer-uri-supported") == 0)
                printers.back().uri = ippGetString(attribute, 0, nullptr);
        }
    }
    // Left empty when no listed name equals the wanted one, case included; NamePrinter tells this
    // from an unreachable server by the return value.
    path->clear();
    for (const Listed& printer : printers) {
        UriParts parts;
        if (printer.name != nullptr && printer.uri != nullptr && strcmp(printer.name, name) == 0 &&
            parts.Split(printer.uri)) {
            *path = parts.resource;
            break;
        }
    }
    return true;
}

} // namespace

bool PrinterCommandLine::NamePrinter(int argc, char* argv[], std::string* error)
{
    // Without a subcommand, the command line submits its files.
    if (argc < 2 || IsOneOf(argv[1], kOtherSubcommands))
        return true;
    const ServerAndPrinter options =
        FindOptions(argc, argv, IsOneOf(argv[1], kPrinterSubcommands) ? 2 : 1);
    UriParts server;
    // Without both options, or with a URI that cannot be split, argv stays as it was and the call
    // still succeeds.
    if (options.uriIndex == 0 || options.printer == nullptr ||
        !server.Split(argv[options.uriIndex]))
        return true;
    std::string path;
    // A server that cannot be asked is PAPPL's to report.
    if (!FindPrinterPath(server, options.printer, &path))
        return true;
    if (path.empty()) {
        *error = std::string("no printer \"") + options.printer + "\" at " + argv[options.uriIndex];
        return false;
    }
    char uri[1024];
    httpAssembleURI(HTTP_URI_CODING_ALL, uri, sizeof uri, server.scheme, nullptr, server.host,
                    server.port, path.c_str());
    fPrinterURI = uri;
    // Points into fPrinterURI's own buffer: changing that string later would leave argv dangling.
    argv[options.uriIndex] = fPrinterURI.data();
    return true;
}
