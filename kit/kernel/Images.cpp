#include <OS.h>

#include <cerrno>
#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unordered_map>

namespace
{

// Every loaded add-on by image id. Ids are handed out once.
class ImageTable
{
public:
    static ImageTable& Default()
    {
        // Never destroyed: add-ons may still be unloaded while the process exits.
        static ImageTable* table = new ImageTable;
        return *table;
    }

    image_id Add(void* handle)
    {
        std::lock_guard lock(fLock);
        if (fNextId == INT32_MAX)
            return B_NO_MEMORY;
        image_id id = fNextId++;
        fImages.emplace(id, handle);
        return id;
    }

    void* Remove(image_id id)
    {
        std::lock_guard lock(fLock);
        auto found = fImages.find(id);
        if (found == fImages.end())
            return nullptr;
        void* handle = found->second;
        fImages.erase(found);
        return handle;
    }

    // Runs lookup(handle) with the image held, so that it cannot be unloaded meanwhile.
    template <typename Lookup> status_t WithImage(image_id id, Lookup lookup)
    {
        std::lock_guard lock(fLock);
        auto found = fImages.find(id);
        return found == fImages.end() ? B_BAD_IMAGE_ID : lookup(found->second);
    }

private:
    std::mutex fLock;
    std::unordered_map<image_id, void*> fImages;
    image_id fNextId = 1;
};

bool TypeMatches(unsigned char elfType, int32 symbolType)
{
    switch (symbolType) {
    case B_SYMBOL_TYPE_TEXT:
        return elfType == STT_FUNC || elfType == STT_GNU_IFUNC;
    case B_SYMBOL_TYPE_DATA:
        return elfType == STT_OBJECT || elfType == STT_COMMON || elfType == STT_TLS;
    default:
        return true;
    }
}

// dlsym also searches the libraries an add-on depends on; a symbol counts only when the
// add-on itself defines it, with the kind asked for.
bool DefinedByImage(void* handle, void* address, int32 symbolType)
{
    link_map* image = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &image) != 0)
        return false;
    Dl_info info;
    link_map* owner = nullptr;
    if (dladdr1(address, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP) == 0 ||
        owner != image)
        return false;
    ElfW(Sym)* symbol = nullptr;
    if (dladdr1(address, &info, reinterpret_cast<void**>(&symbol), RTLD_DL_SYMENT) == 0 ||
        symbol == nullptr)
        return symbolType == B_SYMBOL_TYPE_ANY;
    return TypeMatches(ELF64_ST_TYPE(symbol->st_info), symbolType);
}

} // namespace

image_id load_add_on(const char* path)
{
    if (path == nullptr || path[0] == '\0')
        return B_BAD_VALUE;
    struct stat st;
    if (stat(path, &st) != 0)
        return status_from_errno(errno);
    if (!S_ISREG(st.st_mode))
        return B_NOT_AN_EXECUTABLE;
    // A name without a slash would make dlopen search the library path instead.
    std::string file = path;
    if (file.find('/') == std::string::npos)
        file = "./" + file;
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        return B_NOT_AN_EXECUTABLE;
    image_id id = ImageTable::Default().Add(handle);
    if (id < 0)
        dlclose(handle);
    return id;
}

status_t unload_add_on(image_id image)
{
    void* handle = ImageTable::Default().Remove(image);
    if (handle == nullptr)
        return B_BAD_IMAGE_ID;
    return dlclose(handle) == 0 ? B_OK : B_ERROR;
}

status_t get_image_symbol(image_id image, const char* name, int32 symbolType, void** address)
{
    if (name == nullptr || address == nullptr)
        return B_BAD_VALUE;
    if (symbolType != B_SYMBOL_TYPE_TEXT && symbolType != B_SYMBOL_TYPE_DATA &&
        symbolType != B_SYMBOL_TYPE_ANY)
        return B_BAD_VALUE;
    return ImageTable::Default().WithImage(image, [&](void* handle) -> status_t {
        void* found = dlsym(handle, name);
        if (found == nullptr || !DefinedByImage(handle, found, symbolType))
            return B_MISSING_SYMBOL;
        *address = found;
        return B_OK;
    });
}
