/*
 * Resolves SDL's functions by name at run time into one process-wide table, which sdl() hands out
 * once a load has succeeded.
 */
#include "platform/host/backend_sdl_library.h"

#include <dlfcn.h>

namespace {
// The library's soname: the one its development package links against.
constexpr const char* SDL_LIBRARY = "libSDL2-2.0.so.0";

struct Loaded {
    void* handle = nullptr;
    SdlLibrary table;
};

Loaded& loaded()
{
    // The library is loaded once for the process, at the first use.
    static Loaded library;
    return library;
}
}  // namespace

bool sdl_library_load(std::string* error)
{
    Loaded& library = loaded();
    if (library.handle) return true;
    void* handle = dlopen(SDL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        if (error) *error = std::string("can't load the window library: ") + dlerror();
        return false;
    }
    // Filled aside, so a failed load leaves the shared table and handle untouched and a later call
    // tries again.
    SdlLibrary table;
    const char* missing = nullptr;
// For Quit this stores the address of "SDL_Quit" in table.Quit; missing keeps the first name not
// found.
#define ROVAN_SDL_LOOKUP(name)                                                                  \
    table.name = reinterpret_cast<decltype(table.name)>(dlsym(handle, "SDL_" #name)); \
    if (!table.name && !missing) missing = "SDL_" #name;
    ROVAN_SDL_FUNCTIONS(ROVAN_SDL_LOOKUP)
#undef ROVAN_SDL_LOOKUP
    if (missing) {
        if (error) *error = std::string(SDL_LIBRARY) + " has no " + missing;
        dlclose(handle);
        return false;
    }
    library.table = table;
    // A non-null handle means a complete table; it stays open, since the pointers lead into the
    // library.
    library.handle = handle;
    return true;
}

const SdlLibrary& sdl() { return loaded().table; }
