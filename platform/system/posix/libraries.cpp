#include "platform/system/libraries.h"

#include <dlfcn.h>

#include <cstdlib>

namespace platform {

LibraryHandle LoadLibraryByName(const char* name) { return dlopen(name, RTLD_LAZY | RTLD_LOCAL); }
void* GetProcByName(LibraryHandle library, const char* name) { return library ? dlsym(library, name) : nullptr; }
void FreeLibraryHandle(LibraryHandle library) {
    if (library) dlclose(library);
}
const char* InternetLibraryName() {
    // Tests point this at a library that does not exist to see the start-up failure.
    const char* name = std::getenv("KOVANTIS_INTERNET_LIBRARY");
    return (name && *name) ? name : "libcurl.so.4";
}

}  // namespace platform
