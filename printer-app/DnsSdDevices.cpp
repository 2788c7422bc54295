/*
 * Stands in front of avahi's browse call under the same name and forwards to the real one only
 * when there is a client.
 */
#include "DnsSdDevices.h"

#include <dlfcn.h>

#include <avahi-client/lookup.h>
#include <avahi-common/error.h>

extern "C" AvahiServiceBrowser*
avahi_service_browser_new(AvahiClient* client, AvahiIfIndex interface, AvahiProtocol protocol,
                          const char* type, const char* domain, AvahiLookupFlags flags,
                          AvahiServiceBrowserCallback callback, void* userdata)
{
    using Browse =
        AvahiServiceBrowser* (*)(AvahiClient*, AvahiIfIndex, AvahiProtocol, const char*,
                                 const char*, AvahiLookupFlags, AvahiServiceBrowserCallback, void*);
    // RTLD_NEXT skips this definition, which would otherwise find and call itself; __func__ is the
    // very name to look up.
    static const auto avahi = reinterpret_cast<Browse>(dlsym(RTLD_NEXT, __func__));
    if (client == nullptr || avahi == nullptr)
        return nullptr;
    return avahi(client, interface, protocol, type, domain, flags, callback, userdata);
}
