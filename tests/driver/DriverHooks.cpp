/*
 * Loads the driver add-on and looks up its hooks by symbol name. If loading or a lookup fails, the
 * hook pointers concerned stay null, so callers check them before use.
 */
#include "DriverHooks.h"

#include <string>

#include "DriverTestRoot.h"

namespace
{

template <typename Function> void find_hook(image_id image, const char* name, Function* hook)
{
    void* address = nullptr;
    if (get_image_symbol(image, name, B_SYMBOL_TYPE_TEXT, &address) == B_OK)
        *hook = reinterpret_cast<Function>(address);
}

} // namespace

DriverHooks::DriverHooks() : image(load_add_on(built_driver_path().c_str()))
{
    if (image < 0)
        return;
    find_hook(image, "take_job", &take_job);
    find_hook(image, "config_page", &config_page);
    find_hook(image, "config_job", &config_job);
    find_hook(image, "add_printer", &add_printer);
}

DriverHooks::~DriverHooks()
{
    // A negative image is an error code from load_add_on, with nothing to unload.
    if (image >= 0)
        unload_add_on(image);
}
