/*
 * Requests over a limit are turned into ones the server can answer cheaply. Check counts a
 * request's attributes and bytes; past either limit it notes both figures in tRefusal, strips the
 * request and changes its operation to kRefused, by which Respond later knows it. The note belongs
 * to the thread, so Check and Respond must run on the same one for a given request. Check does
 * nothing until Enable has been called.
 */
#include "RequestLimits.h"

#include <atomic>
#include <cstring>

namespace
{

constexpr int kMaxAttributes = 512;
constexpr size_t kMaxBytes = 64 * 1024;
// A vendor operation of no meaning, which PAPPL leaves to the operation callback.
constexpr ipp_op_t kRefused = ipp_op_t(0x4ff0);

std::atomic<bool> sEnabled{false};

// What the calling client thread's last refused request carried.
struct Refusal {
    int attributes = 0;
    size_t bytes = 0;
};

thread_local Refusal tRefusal;

bool Kept(const char* name)
{
    for (const char* kept :
         {"attributes-charset", "attributes-natural-language", "printer-uri", "system-uri"}) {
        if (name != nullptr && strcmp(name, kept) == 0)
            return true;
    }
    return false;
}

} // namespace

void RequestLimits::Enable()
{
    sEnabled = true;
}

void RequestLimits::Check(ipp_t* request)
{
    if (!sEnabled || request == nullptr)
        return;
    int attributes = 0;
    for (ipp_attribute_t* attribute = ippFirstAttribute(request); attribute != nullptr;
         attribute = ippNextAttribute(request))
        attributes++;
    const size_t bytes = ippLength(request);
    // Both limits are inclusive: 512 attributes in 65536 bytes pass, 513 attributes in 2000 bytes
    // do not.
    if (attributes <= kMaxAttributes && bytes <= kMaxBytes)
        return;
    tRefusal = {attributes, bytes};
    ipp_attribute_t* attribute = ippFirstAttribute(request);
    while (attribute != nullptr) {
        // The next attribute is fetched first, as the deletion frees the one the walk stands on.
        ipp_attribute_t* next = ippNextAttribute(request);
        if (!Kept(ippGetName(attribute)))
            ippDeleteAttribute(request, attribute);
        attribute = next;
    }
    ippSetOperation(request, kRefused);
}

bool RequestLimits::Respond(pappl_client_t* client)
{
    if (papplClientGetOperation(client) != kRefused)
        return false;
    papplClientRespondIPP(client, IPP_STATUS_ERROR_REQUEST_ENTITY,
                          "The request carries %d attributes in %zu bytes; at most %d "
                          "attributes in %zu KiB are accepted.",
                          tRefusal.attributes, tRefusal.bytes, kMaxAttributes, kMaxBytes / 1024);
    return true;
}
